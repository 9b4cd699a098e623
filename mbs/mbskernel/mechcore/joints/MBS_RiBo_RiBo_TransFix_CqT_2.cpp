/*
 * Computes body 2's column of the lock's transposed constraint Jacobian: the axis a for the
 * translations and M(p2, u2) a for the Euler parameters. The translation part is the exact
 * opposite of body 1's, so the two forces on the bodies balance. update() leaves the column alone
 * if the lock cannot supply its inputs.
 */
#include "MBS_RiBo_RiBo_TransFix_CqT_2.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

// The + 7 skips body 1's part of the lock's shared array, 3 + 4 values, so this column starts at
// entry 7. Changing either body's layout means changing this offset.
MBS_RiBo_RiBo_TransFix_CqT_2::MBS_RiBo_RiBo_TransFix_CqT_2(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBody_CqT(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof, 1,
          allKinds, blockRoom(), blockRoomBytes,
          Forms::rigidColumnValues(lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof,
                                   lock->bodies[1]->numFlexDof, true, lock->columnValues() + 7)),
      lock(lock) {}

MBS_RiBo_RiBo_TransFix_CqT_2::~MBS_RiBo_RiBo_TransFix_CqT_2() = default;

void MBS_RiBo_RiBo_TransFix_CqT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {
  const double* x[4];
  double a[3], w[3];
  if (blocks[0] == nullptr || blocks[1] == nullptr || !lock->bodyCoordinates(q, x) ||
      !lock->formAxisAndOffset(q, a, w))
    return;
  const double* p2 = x[3];
  // t = a
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = a[i];
  // r = M(p2, u2) a
  Forms::mTimes(p2, lock->last->u2, a, blocks[1]->data);
}
