/*
 * Converts rotation matrices to Euler parameters and angular velocities to Euler-parameter rates,
 * and forms a derivative matrix and a transposed product. Small work matrices of fixed size live
 * in the object, and each method that uses one fills it completely before reading it, so no result
 * depends on an earlier call. Unusable arguments caught by the checks at the top of a method make
 * it return with the output untouched and no report.
 */
#include "MBS_KinematicsScratch.h"

#include <cmath>

#include "MBM_DenseMatrix.h"
#include "MBM_DenseVector.h"
#include "MBS_EulerParameterForms.h"

MBS_KinematicsScratch::MBS_KinematicsScratch()
    : matrix3x3(3, 3), vector4(4), matrix4x4(4, 4), matrix3x3b(3, 3), vector3(3), matrix4x3(4, 3) {}

MBS_KinematicsScratch::~MBS_KinematicsScratch() {
  // the two views never own their data
  externalData1.data = nullptr;
  // Member destructors run after this body; with null pointers they find no borrowed memory to
  // release.
  externalData2.data = nullptr;
}

// Each thread gets its own instance, made at its first call and destroyed when the thread ends, so
// the reference must not be passed to another thread.
MBS_KinematicsScratch& MBS_KinematicsScratch::shared() {
  thread_local MBS_KinematicsScratch workspace;
  return workspace;
}

namespace {

// e from R(i, j) = R[i + j*ld]; returns the branch 1..4 (the component taken from sqrt(s))
unsigned eulerParametersOf(unsigned ld, const double* R, double* e) {
  // All entries are copied before e is written. An ld above 3 lets R be a block inside a larger
  // matrix.
  const double R00 = R[0], R01 = R[ld], R02 = R[2 * ld];
  const double R10 = R[1], R11 = R[1 + ld], R12 = R[1 + 2 * ld];
  const double R20 = R[2], R21 = R[2 + ld], R22 = R[2 + 2 * ld];
  // inclusive comparisons; any NaN fails them all and ends in branch 4
  if (R11 >= -R22 && R00 >= -R11 && R00 >= -R22) {
    // The three conditions add up to a trace of at least 0, so the root is at least 1 and the
    // divisions are sound. The identity gives r = 2 and e = (1, 0, 0, 0).
    const double r = std::sqrt(1.0 + R00 + R11 + R22);
    e[0] = 0.5 * r;
    e[1] = (R21 - R12) / (2.0 * r);
    e[2] = (R02 - R20) / (2.0 * r);
    e[3] = (R10 - R01) / (2.0 * r);
    return 1;
  }
  // For a rotation matrix, R11 + R22 = 2(e0^2 - e1^2) and R00 - R11 = 2(e1^2 - e2^2), so these
  // comparisons pick the case where e1 is largest in magnitude.
  if (R11 <= -R22 && R00 >= R11 && R00 >= R22) {
    const double r = std::sqrt(1.0 + R00 - R11 - R22);
    e[1] = 0.5 * r;
    e[0] = (R21 - R12) / (2.0 * r);
    e[2] = (R01 + R10) / (2.0 * r);
    e[3] = (R02 + R20) / (2.0 * r);
    return 2;
  }
  if (R11 >= R22 && R11 >= R00 && R00 <= -R22) {
    const double r = std::sqrt(1.0 - R00 + R11 - R22);
    e[2] = 0.5 * r;
    e[0] = (R02 - R20) / (2.0 * r);
    e[1] = (R01 + R10) / (2.0 * r);
    e[3] = (R12 + R21) / (2.0 * r);
    return 3;
  }
  const double r = std::sqrt(1.0 - R00 - R11 + R22);
  // A half turn about z, diag(-1, -1, 1), lands here with r = 2 and e = (0, 0, 0, 1); the first
  // branch would have divided by zero.
  e[3] = 0.5 * r;
  e[0] = (R10 - R01) / (2.0 * r);
  e[1] = (R02 + R20) / (2.0 * r);
  e[2] = (R12 + R21) / (2.0 * r);
  return 4;
}

bool holdsFour(const MBM_DenseVector* v) { return v && v->data && v->size >= 4; }

}  // namespace

void MBS_KinematicsScratch::eulerParametersFromRotationMatrix(unsigned ld, const double* R,
                                                              MBM_DenseVector* out) {
  if (!R || !holdsFour(out)) return;
  eulerParametersOf(ld, R, out->data);
}

void MBS_KinematicsScratch::eulerParametersFromRotationMatrixWithCase(
    unsigned ld, const double* R, MBM_DenseStandAloneVector* out, unsigned* branch) {
  if (!R || !holdsFour(out)) return;
  double e[4];
  const unsigned taken = eulerParametersOf(ld, R, e);
  // The branch number is optional and, like out, stays unchanged after an early return.
  if (branch) *branch = taken;
  for (int k = 0; k < 4; ++k) out->data[k] = e[k];
}

void MBS_KinematicsScratch::eulerParameterRatesFromAngularVelocity(const double* omega,
                                                                   const double* e,
                                                                   MBM_DenseVector* out) {
  if (!omega || !e || !holdsFour(out)) return;
  // w = (omega, 0)
  vector4.data[0] = omega[0];
  // The zero in the fourth place demands e^T ed = 0, so the rate does not change the length of e.
  vector4.data[1] = omega[1];
  vector4.data[2] = omega[2];
  vector4.data[3] = 0.0;
  // M = inverse of [2 Gbar(e); e^T] = [Gbar(e)^T, 2e] / (2N)
  const double s = 1.0 / (2.0 * (e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]));
  // Dividing by N, the squared length, means e need not be normalised, but it must not be zero.
  // For e = (1, 0, 0, 0) and omega = (0, 0, 2), s is 0.5 and ed = (0, 0, 0, 1).
  const double rows[4][4] = {{-e[1], -e[2], -e[3], 2.0 * e[0]},
                             {e[0], -e[3], e[2], 2.0 * e[1]},
                             {e[3], e[0], -e[1], 2.0 * e[2]},
                             {-e[2], e[1], e[0], 2.0 * e[3]}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) matrix4x4.data[i + 4 * j] = s * rows[i][j];
  // ed = M w
  matrix4x4.matVecMult(vector4, *out, false, 1.0, 0.0);
}

void MBS_KinematicsScratch::multiplyGMatrixDerivative(const double* e, double a, double b, double c,
                                                      MBM_DenseMatrix* target) {
  if (!e || !target || !target->data) return;
  const double v[3] = {a, b, c};
  // K is 3 x 4 by columns and is stored transposed in the workspace: K(0, 3), at K[9], goes to
  // element 3.
  double K[12];
  MBS_EulerParameterForms::transposedRotatedVectorDerivative(e, v, K);
  // W(k, i) = d(A^T v)_i/de_k
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) matrix4x3.data[k + 4 * i] = K[i + 3 * k];
  // target = W^T, written through a view's leading dimension and mirrored into a symmetric base
  matrix4x3.assignScaled(*target, 1.0, true);
  target->mirrorIntoSymmetricBase();
}

void MBS_KinematicsScratch::transformVector(int n, const double* x, const double* y,
                                            MBM_DenseMatrix* A, MBM_DenseVector* out) {
  if (!x || !y || !A || !A->data || A->numRows != 3 || !out || !out->data || out->size < A->numCols)
    return;
  // d = x - y; the workspace holds three values
  const int count = n < 0 ? 0 : (n > 3 ? 3 : n);
  // Components beyond count are zeroed because vector3 may still hold values from an earlier call.
  // With n = 2 the third is 0; with n = 5 only three are read.
  for (int i = 0; i < 3; ++i) vector3.data[i] = (i < count) ? x[i] - y[i] : 0.0;
  // out = A^T d
  A->matVecMult(vector3, *out, true, 1.0, 0.0);
}
