/*
 * Computes the angle one body contributes to a gear joint and the first and second derivatives of
 * that angle by the body's four Euler parameters. For the derivatives the parameters are seeded as
 * hyper-dual numbers, pushed through the angle formula and read off as d1 and d12. set must run
 * first, since it fixes the axis sum, the scale and the initial rotation that later calls read.
 * The row and rate updates pick the extraction branch for the parameters at hand and then
 * differentiate inside that branch.
 */
#include "MBS_GearAngle.h"

#include <cmath>

#include "MBS_KinematicsScratch.h"
#include "MBS_LockForms.h"

namespace {

// x = v + d1 eps1 + d2 eps2 + d12 eps1 eps2 with eps1^2 = eps2^2 = 0: seeded
// with d1 = unit_k and d2 = a direction, d12 is the second derivative along
// both.
struct HyperDual {
  double v, d1, d2, d12;
};

HyperDual operator+(const HyperDual& x, const HyperDual& y) {
  return {x.v + y.v, x.d1 + y.d1, x.d2 + y.d2, x.d12 + y.d12};
}
HyperDual operator-(const HyperDual& x, const HyperDual& y) {
  return {x.v - y.v, x.d1 - y.d1, x.d2 - y.d2, x.d12 - y.d12};
}
HyperDual operator+(double a, const HyperDual& x) { return {a + x.v, x.d1, x.d2, x.d12}; }
HyperDual operator-(double a, const HyperDual& x) { return {a - x.v, -x.d1, -x.d2, -x.d12}; }
HyperDual operator*(double a, const HyperDual& x) {
  return {a * x.v, a * x.d1, a * x.d2, a * x.d12};
}
HyperDual operator*(const HyperDual& x, const HyperDual& y) {
  // The d12 part is the mixed product rule. For x * x at 3 with d1 = d2 = 1 the result is 9, 6, 6
  // and d12 = 0 + 1 + 1 + 0 = 2, the second derivative of x^2.
  return {x.v * y.v, x.v * y.d1 + x.d1 * y.v, x.v * y.d2 + x.d2 * y.v,
          x.v * y.d12 + x.d1 * y.d2 + x.d2 * y.d1 + x.d12 * y.v};
}
// f(x) from f, f' and f'' at x.v
HyperDual chain(const HyperDual& x, double f, double f1, double f2) {
  return {f, f1 * x.d1, f1 * x.d2, f1 * x.d12 + f2 * x.d1 * x.d2};
}
HyperDual operator/(double a, const HyperDual& y) {
  const double inv = 1.0 / y.v;
  return a * chain(y, inv, -inv * inv, 2.0 * inv * inv * inv);
}
HyperDual sqrt(const HyperDual& x) {
  const double w = std::sqrt(x.v);
  // f'' = -1/(4 w^3), with w^3 written as w * x.v; at x.v = 4 the two factors are 1/4 and -1/32.
  // x.v must be positive, as both divide by w.
  return chain(x, w, 0.5 / w, -0.25 / (w * x.v));
}

// R (3 x 3, column-major) = A(e) M^T, A(e) in the form of
// MBS_EulerParameterForms
template <class T>
void relativeRotation(const T* e, const double* M, T* R) {
  const T e11 = e[1] * e[1], e22 = e[2] * e[2], e33 = e[3] * e[3];
  const T e01 = e[0] * e[1], e02 = e[0] * e[2], e03 = e[0] * e[3];
  const T e12 = e[1] * e[2], e13 = e[1] * e[3], e23 = e[2] * e[3];
  const T A[9] = {1.0 - 2.0 * (e22 + e33), 2.0 * (e12 + e03),       2.0 * (e13 - e02),
                  2.0 * (e12 - e03),       1.0 - 2.0 * (e11 + e33), 2.0 * (e23 + e01),
                  2.0 * (e13 + e02),       2.0 * (e23 - e01),       1.0 - 2.0 * (e11 + e22)};
  // R(i, j) = sum_m A(i, m) M(j, m)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R[i + 3 * j] = M[j] * A[i] + M[j + 3] * A[i + 3] + M[j + 6] * A[i + 6];
}

// X = p1 + p2 + p3 and Y = p0 of p = P_b(R(e)), p = e for b = 0
template <class T>
void angleParts(const T* e, const double* M, unsigned b, T* X, T* Y) {
  // M is not read for b = 0, which matters because set stores zeros in it for an identity start; b
  // = 0 and that flag must go together.
  if (b == 0) {
    *X = e[1] + e[2] + e[3];
    *Y = e[0];
    return;
  }
  T R[9];
  relativeRotation(e, M, R);
  auto r = [&R](int i, int j) { return R[i + 3 * j]; };
  T radicand{}, p[4]{};
  int dominant;
  switch (b) {
    case 1:
      radicand = 1.0 + r(0, 0) + r(1, 1) + r(2, 2);
      dominant = 0;
      p[1] = r(2, 1) - r(1, 2);
      p[2] = r(0, 2) - r(2, 0);
      p[3] = r(1, 0) - r(0, 1);
      break;
    case 2:
      radicand = 1.0 + r(0, 0) - r(1, 1) - r(2, 2);
      dominant = 1;
      p[0] = r(2, 1) - r(1, 2);
      p[2] = r(0, 1) + r(1, 0);
      p[3] = r(0, 2) + r(2, 0);
      break;
    case 3:
      radicand = 1.0 - r(0, 0) + r(1, 1) - r(2, 2);
      dominant = 2;
      p[0] = r(0, 2) - r(2, 0);
      p[1] = r(0, 1) + r(1, 0);
      p[3] = r(1, 2) + r(2, 1);
      break;
    default:
      radicand = 1.0 - r(0, 0) - r(1, 1) + r(2, 2);
      dominant = 3;
      p[0] = r(1, 0) - r(0, 1);
      p[1] = r(0, 2) + r(2, 0);
      p[2] = r(1, 2) + r(2, 1);
      break;
  }
  // the dominant component w/2, the others x/(2w)
  const T w = sqrt(radicand);
  const T half = 1.0 / (2.0 * w);
  for (int k = 0; k < 4; ++k) p[k] = k == dominant ? 0.5 * w : p[k] * half;
  *X = p[1] + p[2] + p[3];
  *Y = p[0];
}

// a = atan(X / (s Y)) over hyper-dual X, Y, through the partials of (X, Y) ->
// a, which stay finite at Y = 0; D = s^2 Y^2 + X^2
HyperDual gearAngle(const HyperDual& X, const HyperDual& Y, double s) {
  const double x = X.v, y = Y.v;
  const double D = s * s * y * y + x * x;
  // At X = 1, Y = 0, s = 1 this gives D = 1, aX = 0 and aY = -1, although X / (s Y) has no finite
  // value there. D vanishes when X and s Y are both zero.
  const double aX = s * y / D, aY = -s * x / D;
  const double aXX = -2.0 * s * x * y / (D * D);
  const double aXY = s * (x * x - s * s * y * y) / (D * D);
  const double aYY = 2.0 * s * s * s * x * y / (D * D);
  return {std::atan(x / (s * y)), aX * X.d1 + aY * Y.d1, aX * X.d2 + aY * Y.d2,
          aX * X.d12 + aY * Y.d12 + aXX * X.d1 * X.d2 + aXY * (X.d1 * Y.d2 + X.d2 * Y.d1) +
              aYY * Y.d1 * Y.d2};
}

// a(e) with e seeded by d1 = unit_k and d2 = dir (null: 0)
HyperDual seededAngle(const double* e, int k, const double* dir, const double* M, unsigned b,
                      double s) {
  HyperDual x[4];
  // d12 starts at zero because e[j] is linear in both directions; the second-order part of the
  // result comes from the formulas alone.
  for (int j = 0; j < 4; ++j) x[j] = {e[j], j == k ? 1.0 : 0.0, dir != nullptr ? dir[j] : 0.0, 0.0};
  HyperDual X, Y;
  angleParts(x, M, b, &X, &Y);
  return gearAngle(X, Y, s);
}

}  // namespace

MBS_GearAngle::MBS_GearAngle()
    : initialRotationIsIdentity(true), axisSum(1.0), factor(1.0), initialRotation{0.0, 0.0, 0.0,
                                                                                  0.0, 0.0, 0.0,
                                                                                  0.0, 0.0, 0.0} {}

void MBS_GearAngle::set(const double* axis, double factorOfBody, const double* M) {
  axisSum = (axis[0] + axis[1]) + axis[2];
  factor = factorOfBody;
  // exactly the identity, entry for entry
  initialRotationIsIdentity = true;
  // k % 4 == 0 picks entries 0, 4 and 8, the diagonal. No tolerance is applied, so a single
  // off-diagonal 1e-12 already selects the branch formulas.
  for (int k = 0; k < 9; ++k)
    if (M[k] != (k % 4 == 0 ? 1.0 : 0.0)) initialRotationIsIdentity = false;
  for (int k = 0; k < 9; ++k) initialRotation[k] = initialRotationIsIdentity ? 0.0 : M[k];
}

// For an identity start the method returns before touching extracted, which then keeps its earlier
// contents.
unsigned MBS_GearAngle::branchAt(const double* e, MBM_DenseStandAloneVector* extracted) const {
  if (initialRotationIsIdentity) return 0;
  double R[9];
  relativeRotation(e, initialRotation, R);
  unsigned b = 4;
  MBS_KinematicsScratch::eulerParametersFromRotationMatrixWithCase(3, R, extracted, &b);
  return b;
}

double MBS_GearAngle::angle(const double* e, MBM_DenseStandAloneVector* extracted) const {
  const double* p = e;
  // p comes from the extraction routine here, not from angleParts, so extracted must be non-null
  // unless the start is the identity.
  if (!initialRotationIsIdentity) {
    branchAt(e, extracted);
    p = extracted->data;
  }
  return std::atan(((p[1] + p[2] + p[3]) * (1.0 / axisSum)) / p[0]);
}

void MBS_GearAngle::rowAndRate(const double* e, const double* ed, unsigned b, double* row,
                               double* rate) const {
  for (int k = 0; k < 4; ++k) {
    // With ed as the second direction, d12 sums d2a/(de_k de_j) ed_j over j, which is entry k of
    // the Hessian times ed without forming the matrix. When rate is null, ed is not read.
    const HyperDual a =
        seededAngle(e, k, rate != nullptr ? ed : nullptr, initialRotation, b, axisSum);
    row[k] = factor * a.d1;
    if (rate != nullptr) rate[k] = factor * a.d12;
  }
}

void MBS_GearAngle::hessian(const double* e, unsigned b, double* H) const {
  double unit[4] = {0.0, 0.0, 0.0, 0.0};
  for (int j = 0; j < 4; ++j) {
    unit[j] = 1.0;
    for (int k = 0; k < 4; ++k)
      H[k + 4 * j] = factor * seededAngle(e, k, unit, initialRotation, b, axisSum).d12;
    // Cleared so that the next column is differentiated along one axis only; otherwise column 1
    // would also contain column 0.
    unit[j] = 0.0;
  }
}

// b is the body index here, whereas in rowAndRate and hessian it is the extraction branch. If the
// body's Euler parameters are not found, out keeps its old contents.
void MBS_GearAngle::updateRow(MBS_ModelPhysicalDofVector* q, unsigned b,
                              MBM_DenseStandAloneVector* extracted, double* out) const {
  const double* e = MBS_LockForms::group(q, b, 1);
  if (e == nullptr) return;
  rowAndRate(e, nullptr, branchAt(e, extracted), out, nullptr);
}

void MBS_GearAngle::updateRate(MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                               unsigned b, MBM_DenseStandAloneVector* extracted,
                               double* out) const {
  const double* e = MBS_LockForms::group(q, b, 1);
  const double* ed = MBS_LockForms::group(qd, b, 1);
  if (e == nullptr || ed == nullptr) return;
  double row[4];
  rowAndRate(e, ed, branchAt(e, extracted), row, out);
}

void MBS_GearAngle::updateHessianTimesMultiplier(MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelConstraintDofVector* lambda, unsigned b,
                                                 unsigned constraintIndex, double* out) const {
  const double* e = MBS_LockForms::group(q, b, 1);
  if (e == nullptr) return;
  // the Hessian is kept only for an identity start
  if (!initialRotationIsIdentity) {
    for (int k = 0; k < 16; ++k) out[k] = 0.0;
    return;
  }
  const double l = MBS_LockForms::multiplier(lambda, constraintIndex);
  hessian(e, 0, out);
  for (int k = 0; k < 16; ++k) out[k] *= l;
}
