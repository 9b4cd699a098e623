/*
 * Computes the time derivative of body 1's column of C_q^T by the product rule. update() reads
 * positions and rates through the lock, forms the rates of a and w, and combines them with the
 * current w. Without usable positions it writes nothing, while without rates it still writes,
 * giving a zero column.
 */
#include "MBS_RiBo_RiBo_TransFix_CqTdT_1.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_TransFix_CqTdT_1::MBS_RiBo_RiBo_TransFix_CqTdT_1(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                       lock->bodies[0]->numFlexDof, 1, allKinds, blockRoom(), blockRoomBytes),
      lock(lock) {}

MBS_RiBo_RiBo_TransFix_CqTdT_1::~MBS_RiBo_RiBo_TransFix_CqTdT_1() = default;

void MBS_RiBo_RiBo_TransFix_CqTdT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector*) {
  const double* x[4];
  double a[3], w[3];
  if (blocks[0] == nullptr || blocks[1] == nullptr || !lock->bodyCoordinates(q, x) ||
      !lock->formAxisAndOffset(q, a, w))
    return;
  const double* p1 = x[1];
  const double* p2 = x[3];
  // rates of both bodies; zero without qd
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  // The order is r1, p1, r2, p2, as in x. Four zeros serve both the three translations and the
  // four Euler parameters.
  const double* xd[4] = {atRest, atRest, atRest, atRest};
  // All four pointers are reset on failure, so the rates of one body are never mixed with zeros
  // for the other.
  if (!lock->bodyCoordinates(qd, xd)) xd[0] = xd[1] = xd[2] = xd[3] = atRest;
  const double *rd1 = xd[0], *pd1 = xd[1], *rd2 = xd[2], *pd2 = xd[3];
  const double* d1 = lock->last->d1;

  // t = -ad, ad = M(p1, d1)^T pd1
  double ad[3];
  Forms::mTransposedTimes(p1, d1, pd1, ad);
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = -ad[i];
  // r = M(pd1, d1) w + M(p1, d1) wd, wd = rd2 + M(p2, u2)^T pd2 - rd1
  double wd[3], first[4], second[4];
  // wd is uninitialised until this call sets it to body 2's rotation part; the loop then adds the
  // difference of the translation rates, so the order matters.
  Forms::mTransposedTimes(p2, lock->last->u2, pd2, wd);
  for (int i = 0; i < 3; ++i) wd[i] += rd2[i] - rd1[i];
  // M is linear in its Euler parameters, so its rate is the same form with pd1 in place of p1.
  Forms::mTimes(pd1, d1, w, first);
  Forms::mTimes(p1, d1, wd, second);
  for (int k = 0; k < 4; ++k) blocks[1]->data[k] = first[k] + second[k];
}
