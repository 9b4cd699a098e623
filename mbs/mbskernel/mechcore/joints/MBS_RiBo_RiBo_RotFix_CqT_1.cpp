/*
 * Forms body 1's transposed constraint column from q, for updates made apart from the residual.
 * The lock's residual computes the same product, M(p1, u1) w, along with the row.
 */
#include "MBS_RiBo_RiBo_RotFix_CqT_1.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

// The lock's column array must exist by now, because its address goes to the base. Body 1 has the
// first four of the eight values.
MBS_RiBo_RiBo_RotFix_CqT_1::MBS_RiBo_RiBo_RotFix_CqT_1(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBody_CqT(
          lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof, lock->bodies[0]->numFlexDof, 1,
          allKinds & ~kindBit(0), blockRoom(), blockRoomBytes,
          Forms::rigidColumnValues(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                                   lock->bodies[0]->numFlexDof, false, lock->columnValues())),
      lock(lock) {}

MBS_RiBo_RiBo_RotFix_CqT_1::~MBS_RiBo_RiBo_RotFix_CqT_1() = default;

void MBS_RiBo_RiBo_RotFix_CqT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  if (p1 == nullptr || p2 == nullptr || blocks[1] == nullptr) return;
  // w = A(p2) w2
  double w[3];
  // The turned axis stays local, so the lock's stored w is left as the last residual set it.
  Forms::rotateBy(p2, lock->last->w2, w);
  // r = M(p1, u1) w
  Forms::mTimes(p1, lock->last->u1, w, blocks[1]->data);
}
