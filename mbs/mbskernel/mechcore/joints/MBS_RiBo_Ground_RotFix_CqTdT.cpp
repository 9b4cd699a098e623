/*
 * Fills the time derivative of the rotational lock's transposed Jacobian; M is linear in the Euler
 * parameters and both axes are constant, so the Jacobian's own formula is used with the rates in
 * place of the parameters.
 */
#include "MBS_RiBo_Ground_RotFix_CqTdT.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_RotFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_Ground_RotFix_CqTdT::MBS_RiBo_Ground_RotFix_CqTdT(MBS_RiBo_Ground_RotFix* lock)
    : MBS_SingleBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                         lock->bodies[0]->numFlexDof, 1, allKinds & ~kindBit(0), blockRoom(),
                         blockRoomBytes),
      lock(lock),
      bodyIndex(lock->bodyIndex) {}

MBS_RiBo_Ground_RotFix_CqTdT::~MBS_RiBo_Ground_RotFix_CqTdT() = default;

void MBS_RiBo_Ground_RotFix_CqTdT::update(double, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  if (blocks[1] == nullptr) return;
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  const double* pd1 = Forms::group(qd, bodyIndex, 1);
  // Missing velocities count as zero rates, which sets the block to zero instead of keeping values
  // from an earlier call.
  if (pd1 == nullptr) pd1 = atRest;
  // r = M(pd1, u1) w0
  Forms::mTimes(pd1, lock->localAxisBody1.data, lock->groundAxis.data, blocks[1]->data);
}
