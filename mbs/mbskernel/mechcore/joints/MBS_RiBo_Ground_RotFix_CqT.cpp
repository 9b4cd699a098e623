/*
 * Fills the one-column transposed Jacobian of the ground rotational lock; the translation block is
 * left out because the lock's row does not depend on the body's position, and the axes are read
 * through the lock pointer at each update.
 */
#include "MBS_RiBo_Ground_RotFix_CqT.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_RotFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_Ground_RotFix_CqT::MBS_RiBo_Ground_RotFix_CqT(MBS_RiBo_Ground_RotFix* lock)
    : MBS_SingleBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                         lock->bodies[0]->numFlexDof, 1, allKinds & ~kindBit(0), blockRoom(),
                         blockRoomBytes),
      lock(lock),
      bodyIndex(lock->bodyIndex) {}

MBS_RiBo_Ground_RotFix_CqT::~MBS_RiBo_Ground_RotFix_CqT() = default;

void MBS_RiBo_Ground_RotFix_CqT::update(double, MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {
  const double* p1 = Forms::group(q, bodyIndex, 1);
  // Without Euler parameters or a rotation block, the values of the previous update stay.
  if (p1 == nullptr || blocks[1] == nullptr) return;
  // r = M(p1, u1) w0
  Forms::mTimes(p1, lock->localAxisBody1.data, lock->groundAxis.data, blocks[1]->data);
}
