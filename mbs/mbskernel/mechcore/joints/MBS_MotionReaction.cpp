#include "MBS_MotionReaction.h"

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseSubVector.h"
#include "MBM_DenseVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

namespace {

const double* group(const MBS_ModelPhysicalDofVector* q, unsigned b, bool rotational) {
  if (q == nullptr) return nullptr;
  const std::vector<MBM_DenseSubVector*>& views =
      rotational ? q->rotationalViews : q->translationalViews;
  if (b >= views.size() || views[b] == nullptr || views[b]->data == nullptr) return nullptr;
  if (views[b]->size != (rotational ? 4u : 3u)) return nullptr;
  return views[b]->data;
}

void write(MBM_DenseVector* out, const double* x) {
  if (out == nullptr || out->data == nullptr || out->size < 3) return;
  for (int i = 0; i < 3; ++i) out->data[i] = x[i];
}

}  // namespace

void MBS_MotionReaction::toBodyFrame(const double* r0, const double* A0, const double* P,
                                     double* u) {
  const double d[3] = {P[0] - r0[0], P[1] - r0[1], P[2] - r0[2]};
  for (int j = 0; j < 3; ++j) u[j] = A0[3 * j] * d[0] + A0[3 * j + 1] * d[1] + A0[3 * j + 2] * d[2];
}

double* MBS_MotionReaction::rows(MBS_ModelConstraintDofVector* c, unsigned i) {
  if (c == nullptr || i >= c->externalViews.size() || c->externalViews[i] == nullptr ||
      c->externalViews[i]->size == 0)
    return nullptr;
  return c->externalViews[i]->data;
}

double MBS_MotionReaction::multiplier(MBS_ModelConstraintDofVector* lambda, unsigned i) {
  const double* l = rows(lambda, i);
  return l != nullptr ? l[0] : 0.0;
}

void MBS_MotionReaction::bodyReaction(MBS_ModelPhysicalDofVector* q, unsigned bodyIndex,
                                      const double* u, const MBS_General_CqT* CqT, double lambda,
                                      MBM_DenseVector* point, MBM_DenseVector* force,
                                      MBM_DenseVector* torquePoint, MBM_DenseVector* torque) {
  const double* r = group(q, bodyIndex, false);
  const double* p = group(q, bodyIndex, true);
  if (r == nullptr || p == nullptr) return;

  // x = r + A(p) u
  double A[9], x[3];
  MBS_EulerParameterForms::rotationMatrix(p, A);
  for (int i = 0; i < 3; ++i) x[i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];

  const double* Cr = nullptr;
  const double* Cp = nullptr;
  if (CqT != nullptr) {
    if (CqT->blocks[0] != nullptr && CqT->blocks[0]->numRows >= 3) Cr = CqT->blocks[0]->data;
    if (CqT->blocks[1] != nullptr && CqT->blocks[1]->numRows >= 4) Cp = CqT->blocks[1]->data;
  }

  // F = -lambda Cr
  double F[3] = {0.0, 0.0, 0.0};
  if (Cr != nullptr)
    for (int i = 0; i < 3; ++i) F[i] = -lambda * Cr[i];

  // N = 1/4 (2G(p)) (B^T Cr - Cp) lambda = 1/2 G(p) (B^T Cr - Cp) lambda
  double y[4] = {0.0, 0.0, 0.0, 0.0};
  if (Cr != nullptr) {
    double B[12];
    MBS_EulerParameterForms::rotatedVectorDerivative(p, u, B);
    for (int k = 0; k < 4; ++k)
      y[k] = B[3 * k] * Cr[0] + B[3 * k + 1] * Cr[1] + B[3 * k + 2] * Cr[2];
  }
  if (Cp != nullptr)
    for (int k = 0; k < 4; ++k) y[k] -= Cp[k];
  for (int k = 0; k < 4; ++k) y[k] *= 0.5 * lambda;
  double N[3];
  MBS_EulerParameterForms::gTimes(p, y, N);

  write(point, x);
  write(force, F);
  write(torquePoint, x);
  write(torque, N);
}
