#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_21.h"

#include "MBS_Body.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_12.h"

MBS_RiBo_RiBo_TransFix_CqTLe_q_21::MBS_RiBo_RiBo_TransFix_CqTLe_q_21(
    MBS_RiBo_RiBo_TransFix* lock, MBS_RiBo_RiBo_TransFix_CqTLe_q_12* piece12)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof),
      lock(lock),
      piece12(piece12),
      rowBodyIndex(lock->bodyIndex2),
      colBodyIndex(lock->bodyIndex1) {
  deleteBlock(0, 0);
  deleteBlock(1, 0);
}

MBS_RiBo_RiBo_TransFix_CqTLe_q_21::~MBS_RiBo_RiBo_TransFix_CqTLe_q_21() = default;

void MBS_RiBo_RiBo_TransFix_CqTLe_q_21::update(double, MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  if (piece12 == nullptr || piece12->blocks[1][0] == nullptr || piece12->blocks[1][1] == nullptr ||
      blocks[0][1] == nullptr || blocks[1][1] == nullptr)
    return;
  // tr = rt12^T, rr = rr12^T
  piece12->blocks[1][0]->assignTransposed(*blocks[0][1]);
  piece12->blocks[1][1]->assignTransposed(*blocks[1][1]);
}
