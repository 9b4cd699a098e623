/*
 * Forms body 2's rotational C_q^T rate by the same calculation as the body 1 piece with the
 * bodies' roles exchanged: body 2's axis is differentiated against body 1's rotated axis, and
 * blocks[1] takes the result.
 */
#include "MBS_RiBo_RiBo_RotFix_CqTdT_2.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_RotFix_CqTdT_2::MBS_RiBo_RiBo_RotFix_CqTdT_2(MBS_RiBo_RiBo_RotFix* lock)
    : MBS_BodyBody_CqT(lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof,
                       lock->bodies[1]->numFlexDof, 1, allKinds & ~kindBit(0), blockRoom(),
                       blockRoomBytes),
      lock(lock) {}

MBS_RiBo_RiBo_RotFix_CqTdT_2::~MBS_RiBo_RiBo_RotFix_CqTdT_2() = default;

void MBS_RiBo_RiBo_RotFix_CqTdT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*) {
  const double* p2 = Forms::group(q, lock->last->bodyIndex2, 1);
  const double* p1 = Forms::group(q, lock->last->bodyIndex1, 1);
  // Without both bodies' Euler parameters no value can be formed, so the block stays as it was.
  if (p2 == nullptr || p1 == nullptr || blocks[1] == nullptr) return;
  // u = A(p1) u1
  double u[3];
  Forms::rotateBy(p1, lock->last->u1, u);
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  const double* pd2 = Forms::group(qd, lock->last->bodyIndex2, 1);
  const double* pd1 = Forms::group(qd, lock->last->bodyIndex1, 1);
  // One missing rate puts both bodies at rest. Both terms of r are linear in the rates, so the
  // block then becomes zero instead of keeping half of a motion.
  if (pd2 == nullptr || pd1 == nullptr) pd2 = pd1 = atRest;

  // r = M(p2, w2) (M(p1, u1)^T pd1) + M(pd2, w2) u
  Forms::axisPairRate(p2, pd2, lock->last->w2, p1, pd1, lock->last->u1, u, blocks[1]->data);
}
