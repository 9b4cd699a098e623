/*
 * Fills the one-column transposed Jacobian of the ground translational lock: the translations get
 * the axis itself, and the Euler parameters get the gradient of the rotated attachment point's
 * coordinate along that axis.
 */
#include "MBS_RiBo_Ground_TransFix_CqT.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_Ground_TransFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_Ground_TransFix_CqT::MBS_RiBo_Ground_TransFix_CqT(MBS_RiBo_Ground_TransFix* lock)
    : MBS_SingleBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                         lock->bodies[0]->numFlexDof, 1, allKinds, blockRoom(), blockRoomBytes),
      lock(lock),
      bodyIndex(lock->bodyIndex) {}

MBS_RiBo_Ground_TransFix_CqT::~MBS_RiBo_Ground_TransFix_CqT() = default;

void MBS_RiBo_Ground_TransFix_CqT::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {
  const double* p1 = Forms::group(q, bodyIndex, 1);
  // Both blocks are filled together or not at all, so one missing block also leaves the other at
  // its earlier values.
  if (p1 == nullptr || blocks[0] == nullptr || blocks[1] == nullptr) return;
  const double* g = lock->groundAxis.data;
  // t = g
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = g[i];
  // r = M(p1, u1) g
  Forms::mTimes(p1, lock->localPointBody1.data, g, blocks[1]->data);
}
