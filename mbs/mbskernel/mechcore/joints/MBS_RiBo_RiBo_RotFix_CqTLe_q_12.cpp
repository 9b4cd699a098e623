/*
 * Computes the coupling between the two bodies: how body 1's force column changes with body 2's
 * Euler parameters. Each update builds one 4 x 3 matrix per body and multiplies them into the
 * block, which piece 21 then transposes, so this piece has to run first.
 */
#include "MBS_RiBo_RiBo_RotFix_CqTLe_q_12.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_RotFix_CqTLe_q_12::MBS_RiBo_RiBo_RotFix_CqTLe_q_12(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0)), blockRoom(),
          blockRoomBytes),
      lock(lock) {}

MBS_RiBo_RiBo_RotFix_CqTLe_q_12::~MBS_RiBo_RiBo_RotFix_CqTLe_q_12() = default;

void MBS_RiBo_RiBo_RotFix_CqTLe_q_12::update(double, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelPhysicalDofVector*,
                                             MBS_ModelConstraintDofVector* lambda) {
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  // On this return the block keeps its earlier values, and piece 21 would transpose those.
  if (p1 == nullptr || p2 == nullptr || blocks[1][1] == nullptr) return;
  const double l = Forms::multiplier(lambda, lock->last->constraintIndex);
  // rr = lambda M(p1, u1) M(p2, w2)^T
  double M1[12], M2[12];
  Forms::mMatrix(p1, lock->last->u1, M1);
  Forms::mMatrix(p2, lock->last->w2, M2);
  double* rr = blocks[1][1]->data;
  // All matrices are stored by columns, and the sum runs over the three columns of M1 and M2. For
  // k = 1, m = 2 the target is rr[9], from M1[1] M2[2] + M1[5] M2[6] + M1[9] M2[10].
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m)
      rr[k + 4 * m] = l * (M1[k] * M2[m] + M1[k + 4] * M2[m + 4] + M1[k + 8] * M2[m + 8]);
}
