/*
 * Forms body 2's transposed constraint column from q. Both bodies' parameters are needed: body 1's
 * turn its axis into u, and body 2's build the matrix that multiplies it.
 */
#include "MBS_RiBo_RiBo_RotFix_CqT_2.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

// The offset of 4 skips body 1's values, so body 2 has entries 4 to 7 of the lock's array, where
// formRow also writes r2.
MBS_RiBo_RiBo_RotFix_CqT_2::MBS_RiBo_RiBo_RotFix_CqT_2(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBody_CqT(
          lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof, lock->bodies[1]->numFlexDof, 1,
          allKinds & ~kindBit(0), blockRoom(), blockRoomBytes,
          Forms::rigidColumnValues(lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof,
                                   lock->bodies[1]->numFlexDof, false, lock->columnValues() + 4)),
      lock(lock) {}

MBS_RiBo_RiBo_RotFix_CqT_2::~MBS_RiBo_RiBo_RotFix_CqT_2() = default;

void MBS_RiBo_RiBo_RotFix_CqT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  // If either body is absent from q, the column keeps its previous values.
  if (p1 == nullptr || p2 == nullptr || blocks[1] == nullptr) return;
  // u = A(p1) u1
  double u[3];
  Forms::rotateBy(p1, lock->last->u1, u);
  // r = M(p2, w2) u
  Forms::mTimes(p2, lock->last->w2, u, blocks[1]->data);
}
