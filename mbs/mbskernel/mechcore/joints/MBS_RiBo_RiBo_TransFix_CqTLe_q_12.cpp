/*
 * Fills the coupling block of the lock's second-derivative term, with rows of body 1 and columns
 * of body 2. Only rt and rr are written: the translation rows of body 1 hold -a, which depends on
 * neither r2 nor p2. update() takes both bodies' Euler parameters from the lock and builds one M
 * matrix for each. The piece for the swapped pair of bodies copies these blocks transposed, so a
 * change of layout or sign here carries over to it.
 */
#include "MBS_RiBo_RiBo_TransFix_CqTLe_q_12.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_TransFix_CqTLe_q_12::MBS_RiBo_RiBo_TransFix_CqTLe_q_12(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBodyConstraint_CqTLe_q(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1)), blockRoom(), blockRoomBytes),
      lock(lock) {}

MBS_RiBo_RiBo_TransFix_CqTLe_q_12::~MBS_RiBo_RiBo_TransFix_CqTLe_q_12() = default;

void MBS_RiBo_RiBo_TransFix_CqTLe_q_12::update(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector* lambda) {
  const double* x[4];
  if (blocks[1][0] == nullptr || blocks[1][1] == nullptr || !lock->bodyCoordinates(q, x)) return;
  const double* p1 = x[1];
  const double* p2 = x[3];
  const double l = Forms::multiplier(lambda, lock->last->constraintIndex);

  // rt = lambda M(p1, d1)
  double M1[12], M2[12];
  // Both matrices are 4 x 3 by columns; M1 belongs to body 1 and d1, M2 to body 2 and u2.
  Forms::mMatrix(p1, lock->last->d1, M1);
  Forms::mMatrix(p2, lock->last->u2, M2);
  double* rt = blocks[1][0]->data;
  for (int k = 0; k < 12; ++k) rt[k] = l * M1[k];
  // rr = (lambda M(p1, d1)) M(p2, u2)^T
  double* rr = blocks[1][1]->data;
  // rt already carries lambda, so it must be filled first and M2 must stay unscaled. For k = 1, m
  // = 2, rr[9] = rt[1] * M2[2] + rt[5] * M2[6] + rt[9] * M2[10].
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m)
      rr[k + 4 * m] = rt[k] * M2[m] + rt[k + 4] * M2[m + 4] + rt[k + 8] * M2[m + 8];
}
