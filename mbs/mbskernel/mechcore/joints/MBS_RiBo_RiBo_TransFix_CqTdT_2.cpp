/*
 * Computes the time derivative of body 2's column of C_q^T: the rate of the axis a, and the
 * product rule applied to M(p2, u2) a. The axis is fixed in body 1, so its rate needs p1 and pd1
 * even though the column belongs to body 2. No translation rates are read, because neither a nor M
 * depends on r1 or r2.
 */
#include "MBS_RiBo_RiBo_TransFix_CqTdT_2.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

// This piece's own body is the lock's second one, so bodyIndex takes bodyIndex2 and otherBodyIndex
// takes bodyIndex1.
MBS_RiBo_RiBo_TransFix_CqTdT_2::MBS_RiBo_RiBo_TransFix_CqTdT_2(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBody_CqT(lock->bodies[1]->numTransDof, lock->bodies[1]->numRotDof,
                       lock->bodies[1]->numFlexDof, 1),
      lock(lock),
      bodyIndex(lock->bodyIndex2),
      otherBodyIndex(lock->bodyIndex1) {}

MBS_RiBo_RiBo_TransFix_CqTdT_2::~MBS_RiBo_RiBo_TransFix_CqTdT_2() = default;

void MBS_RiBo_RiBo_TransFix_CqTdT_2::update(double, MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector*) {
  // Group 1 of a body holds its Euler parameters.
  const double* p2 = Forms::group(q, bodyIndex, 1);
  const double* p1 = Forms::group(q, otherBodyIndex, 1);
  double a[3], w[3];
  if (p1 == nullptr || p2 == nullptr || blocks[0] == nullptr || blocks[1] == nullptr ||
      !lock->formAxisAndOffset(q, a, w))
    return;
  // rates of both bodies; zero without qd
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  const double* pd1 = Forms::group(qd, otherBodyIndex, 1);
  const double* pd2 = Forms::group(qd, bodyIndex, 1);
  // If either body lacks rates, both count as at rest, which makes t and r zero rather than half
  // updated.
  if (pd1 == nullptr || pd2 == nullptr) pd1 = pd2 = atRest;
  const double* u2 = lock->last.u2;

  // t = ad, ad = M(p1, d1)^T pd1
  double ad[3];
  Forms::mTransposedTimes(p1, lock->last.d1, pd1, ad);
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = ad[i];
  // r = M(pd2, u2) a + M(p2, u2) ad
  double first[4], second[4];
  // first is the change of M with a held fixed, second the change of a with M held fixed. Here too
  // the rate of M is M itself taken at pd2.
  Forms::mTimes(pd2, u2, a, first);
  Forms::mTimes(p2, u2, ad, second);
  for (int k = 0; k < 4; ++k) blocks[1]->data[k] = first[k] + second[k];
}
