/*
 * Computes the rotational 4 x 1 block of body 1's C_q^T rate from both bodies' Euler parameters
 * and rates, taking body indices and axes from the lock's last terms, and writes it to blocks[1].
 */
#include "MBS_RiBo_RiBo_RotFix_CqTdT_1.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

// The mask clears kind 0, so there is no translational block. The block room is the first base in
// the class, so it exists before MBS_BodyBody_CqT receives it.
MBS_RiBo_RiBo_RotFix_CqTdT_1::MBS_RiBo_RiBo_RotFix_CqTdT_1(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                       lock->bodies[0]->numFlexDof, 1, allKinds & ~kindBit(0), blockRoom(),
                       blockRoomBytes),
      lock(lock) {}

MBS_RiBo_RiBo_RotFix_CqTdT_1::~MBS_RiBo_RiBo_RotFix_CqTdT_1() = default;

void MBS_RiBo_RiBo_RotFix_CqTdT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  // Leaving here keeps the block's previous values; it is not zeroed.
  if (p1 == nullptr || p2 == nullptr || blocks[1] == nullptr) return;
  // w = A(p2) w2
  double w[3];
  Forms::rotateBy(p2, lock->last->w2, w);
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  const double* pd1 = Forms::group(qd, lock->last->bodyIndex1, 1);
  const double* pd2 = Forms::group(qd, lock->last->bodyIndex2, 1);
  if (pd1 == nullptr || pd2 == nullptr) pd1 = pd2 = atRest;

  // r = M(p1, u1) (M(p2, w2)^T pd2) + M(pd1, u1) w
  Forms::axisPairRate(p1, pd1, lock->last->u1, p2, pd2, lock->last->w2, w, blocks[1]->data);
}
