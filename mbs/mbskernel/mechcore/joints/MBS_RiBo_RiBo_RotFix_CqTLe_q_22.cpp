/*
 * Computes how body 2's force column, scaled by the multiplier, changes with body 2's own Euler
 * parameters. It mirrors the body 1 piece with the roles exchanged: body 2's axis stays in local
 * coordinates and body 1's axis is turned by the current q.
 */
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_22.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

// Rows and columns both take body 2's counts, which makes the block square and lets it be stored
// as symmetric.
MBS_RiBo_RiBo_RotFix_CqTLe_q_22::MBS_RiBo_RiBo_RotFix_CqTLe_q_22(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0) | blockBit(1, 1)),
          blockRoom(), blockRoomBytes, blockBit(1, 1)),
      lock(lock) {
  // rr symmetric in the room; a 4 x 4 one of its own for a body of other rotation counts
  if (blocks[1][1] == nullptr) createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
}

MBS_RiBo_RiBo_RotFix_CqTLe_q_22::~MBS_RiBo_RiBo_RotFix_CqTLe_q_22() = default;

void MBS_RiBo_RiBo_RotFix_CqTLe_q_22::update(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelConstraintDofVector* lambda) {
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  if (p1 == nullptr || blocks[1][1] == nullptr) return;
  // u = A(p1) u1
  double u[3];
  // The axis is formed afresh instead of being read from the lock's stored u, which belongs to the
  // last residual and may stem from another q.
  Forms::rotateBy(p1, lock->last->u1, u);
  const double l = Forms::multiplier(lambda, lock->last->constraintIndex);
  // rr = lambda H(w2, u)
  Forms::scaledHMatrix(l, lock->last->w2, u, blocks[1][1]->data);
}
