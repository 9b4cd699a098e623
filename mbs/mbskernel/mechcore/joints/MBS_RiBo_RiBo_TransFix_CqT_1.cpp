/*
 * Computes body 1's column of the lock's transposed constraint Jacobian. update() gets the axis a
 * and offset w from the lock, then writes -a for the translations and M(p1, d1) w for the Euler
 * parameters. If a block, the coordinates or the axis cannot be had, the column keeps its previous
 * values.
 */
#include "MBS_RiBo_RiBo_TransFix_CqT_1.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

// The column is given the start of the lock's columnValues(): three translation values and four
// Euler parameter values, entries 0 to 6.
MBS_RiBo_RiBo_TransFix_CqT_1::MBS_RiBo_RiBo_TransFix_CqT_1(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBody_CqT(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof, 1,
          allKinds, blockRoom(), blockRoomBytes,
          Forms::rigidColumnValues(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                                   lock->bodies[0]->numFlexDof, true, lock->columnValues())),
      lock(lock) {}

MBS_RiBo_RiBo_TransFix_CqT_1::~MBS_RiBo_RiBo_TransFix_CqT_1() = default;

void MBS_RiBo_RiBo_TransFix_CqT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {
  const double* x[4];
  double a[3], w[3];
  if (blocks[0] == nullptr || blocks[1] == nullptr || !lock->bodyCoordinates(q, x) ||
      !lock->formAxisAndOffset(q, a, w))
    return;
  const double* p1 = x[1];
  // t = -a
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = -a[i];
  // r = M(p1, d1) w
  Forms::mTimes(p1, lock->last->d1, w, blocks[1]->data);
}
