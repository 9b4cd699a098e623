/*
 * Supplies the derivative of the translational lock's C_q^T lambda with respect to the
 * coordinates. The residual is quadratic in the Euler parameters, so its second derivative is a
 * constant matrix, built once in the constructor; each update only scales it by the current
 * multiplier and needs neither positions nor velocities.
 */
#include "MBS_RiBo_Ground_TransFix_CqTLe_q.h"

#include "MBS_BlockStorage.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_TransFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_Ground_TransFix_CqTLe_q::MBS_RiBo_Ground_TransFix_CqTLe_q(MBS_RiBo_Ground_TransFix* lock)
    : MBS_BodyGroundConstraint_CqTLe_q(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof,
          allBlocks & ~(blockBit(0, 0) | blockBit(0, 1) | blockBit(1, 0) | blockBit(1, 1)),
          blockRoom(), blockRoomBytes, blockBit(1, 1)),
      lock(lock),
      bodyIndex(lock->bodyIndex),
      groundHessian(4, 0.0) {
  // rr symmetric in the room; a 4 x 4 one of its own for a body of other rotation counts
  if (blocks[1][1] == nullptr) createBlock(1, 1, MBS_BlockStorage::symmetric, 4, 4, 0.0);
  // The lock's u1 and g must be final by now, since a later change to them would not reach this
  // matrix.
  Forms::hMatrix(lock->localPointBody1.data, lock->groundAxis.data, groundHessian.data);
}

MBS_RiBo_Ground_TransFix_CqTLe_q::~MBS_RiBo_Ground_TransFix_CqTLe_q() = default;

void MBS_RiBo_Ground_TransFix_CqTLe_q::update(double, MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector* lambda) {
  if (blocks[1][1] == nullptr) return;
  // rr = lambda H(u1, g)
  const double l = Forms::multiplier(lambda, lock->constraintIndex);
  // All 16 entries are written, both triangles included, although the block is marked symmetric.
  for (int k = 0; k < 16; ++k) blocks[1][1]->data[k] = l * groundHessian.data[k];
}
