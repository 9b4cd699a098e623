#include "MBS_RiBo_RiBo_TransFix_CqTdT_1.h"

#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using Forms = MBS_LockForms;

MBS_RiBo_RiBo_TransFix_CqTdT_1::MBS_RiBo_RiBo_TransFix_CqTdT_1(MBS_RiBo_RiBo_TransFix* lock)
    : MBS_BodyBody_CqT(lock->bodies[0]->numTransDof, lock->bodies[0]->numRotDof,
                       lock->bodies[0]->numFlexDof, 1),
      lock(lock),
      bodyIndex(lock->bodyIndex1),
      otherBodyIndex(lock->bodyIndex2) {}

MBS_RiBo_RiBo_TransFix_CqTdT_1::~MBS_RiBo_RiBo_TransFix_CqTdT_1() = default;

void MBS_RiBo_RiBo_TransFix_CqTdT_1::update(double, MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector*) {
  const double* p1 = Forms::group(q, bodyIndex, 1);
  const double* p2 = Forms::group(q, otherBodyIndex, 1);
  double a[3], w[3];
  if (p1 == nullptr || p2 == nullptr || blocks[0] == nullptr || blocks[1] == nullptr ||
      !lock->formAxisAndOffset(q, a, w))
    return;
  // rates of both bodies; zero without qd
  static const double atRest[4] = {0.0, 0.0, 0.0, 0.0};
  const double* rd1 = Forms::group(qd, bodyIndex, 0);
  const double* pd1 = Forms::group(qd, bodyIndex, 1);
  const double* rd2 = Forms::group(qd, otherBodyIndex, 0);
  const double* pd2 = Forms::group(qd, otherBodyIndex, 1);
  if (rd1 == nullptr || pd1 == nullptr || rd2 == nullptr || pd2 == nullptr)
    rd1 = pd1 = rd2 = pd2 = atRest;
  const double* d1 = lock->last.d1;

  // t = -ad, ad = M(p1, d1)^T pd1
  double ad[3];
  Forms::mTransposedTimes(p1, d1, pd1, ad);
  for (int i = 0; i < 3; ++i) blocks[0]->data[i] = -ad[i];
  // r = M(pd1, d1) w + M(p1, d1) wd, wd = rd2 + M(p2, u2)^T pd2 - rd1
  double wd[3], first[4], second[4];
  Forms::mTransposedTimes(p2, lock->last.u2, pd2, wd);
  for (int i = 0; i < 3; ++i) wd[i] += rd2[i] - rd1[i];
  Forms::mTimes(pd1, d1, w, first);
  Forms::mTimes(p1, d1, wd, second);
  for (int k = 0; k < 4; ++k) blocks[1]->data[k] = first[k] + second[k];
}
