#include <gtest/gtest.h>

#include <vector>

#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "TV_FiniteDifference.h"

namespace {

const double p[4] = {0.8, -0.35, 0.5, 0.3};  // not of unit length
const double a[3] = {0.7, -1.2, 0.4};
const double b[3] = {-0.3, 0.9, 1.5};
const double other[4] = {-0.1, 0.6, 1.3, -0.7};

}  // namespace

// M(p, a) = (d(A(p) a)/dp)^T, and its products, against differences of A(p) a
TEST(MBS_LockForms, MMatrixIsTheTransposedDerivativeOfTheRotatedVector) {
  const std::vector<double> numeric = tvtest::centralJacobian(
      [](const double* e, double* y) {
        double A[9];
        MBS_EulerParameterForms::rotationMatrix(e, A);
        MBS_LockForms::rotate(A, a, y);
      },
      std::vector<double>(p, p + 4), 3);
  double M[12], MT[12];
  MBS_LockForms::mMatrix(p, a, M);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) MT[j + 3 * k] = M[k + 4 * j];
  EXPECT_TRUE(tvtest::compareJacobian(MT, numeric, 3, 4, 1e-9, 1e-12));

  // M(p, a) b and M(p, a)^T x
  const double x[4] = {0.2, -0.6, 0.1, 0.9};
  double Mb[4], MTx[3];
  MBS_LockForms::mTimes(p, a, b, Mb);
  MBS_LockForms::mTransposedTimes(p, a, x, MTx);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(Mb[k], M[k] * b[0] + M[k + 4] * b[1] + M[k + 8] * b[2], 1e-15);
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(MTx[j],
                M[4 * j] * x[0] + M[4 * j + 1] * x[1] + M[4 * j + 2] * x[2] + M[4 * j + 3] * x[3],
                1e-15);
}

// H(a, b) = d(M(p, a) b)/dp: symmetric, zero at (0, 0), the same for every p
TEST(MBS_LockForms, HMatrixIsTheSecondDerivativeOfTheBilinearForm) {
  double H[16];
  MBS_LockForms::hMatrix(a, b, H);
  for (const double* e : {p, other}) {
    const std::vector<double> numeric = tvtest::centralJacobian(
        [](const double* x, double* y) { MBS_LockForms::mTimes(x, a, b, y); },
        std::vector<double>(e, e + 4), 4);
    EXPECT_TRUE(tvtest::compareJacobian(H, numeric, 4, 4, 1e-9, 1e-12));
  }
  EXPECT_EQ(H[0], 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(H[i + 4 * j], H[j + 4 * i]);
  // the kinematics helper writes the same form with its arguments the other way round
  double reference[16];
  MBS_EulerParameterForms::bilinearHessian(b, a, reference);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(H[k], reference[k], 1e-15);
}
