/*
 * Tests the conversions of the kinematics workspace: rotation matrix to Euler parameters, angular
 * velocity to parameter rates, the derivative of A(e)^T v, and the frame change of a difference
 * vector. The first is static and runs from a table of cases plus a round trip; the others run on
 * a scratch object local to each test. Expected values are worked out by hand or come from
 * MBS_EulerParameterForms. Some tests pass strided storage or a submatrix view to check the
 * addressing as well.
 */
#include "MBS_KinematicsScratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_EulerParameterForms.h"

namespace {

const double h = std::sqrt(0.5);

struct RotationCase {
  const char* label;
  std::vector<double> R;  // column-major
  unsigned branch;
  std::vector<double> e;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// raw bytes of the case.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.label; }

}  // namespace

class EulerParametersFromRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(EulerParametersFromRotation, BranchAndParameters) {
  const RotationCase& c = GetParam();
  // No component of a rotation's Euler parameters can be -9, so an entry left unwritten fails the
  // comparison.
  MBM_DenseStandAloneVector e(4, -9.0);
  unsigned branch = 0;
  MBS_KinematicsScratch::eulerParametersFromRotationMatrixWithCase(3, c.R.data(), &e, &branch);
  EXPECT_EQ(branch, c.branch);
  MBM_DenseStandAloneVector plain(4, -9.0);
  MBS_KinematicsScratch::eulerParametersFromRotationMatrix(3, c.R.data(), &plain);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(e.data[k], c.e[k], 1e-15) << k;
    // Exact equality: both entry points have to give the same bits, not just close values.
    EXPECT_EQ(plain.data[k], e.data[k]) << k;
  }
}

// 4 e0^2 = 1 + trace(R), and a half turn has trace -1, so e0 is 0 and cannot serve as a divisor.
// The half turns about x, y and z therefore lead to the square roots of e1, e2 and e3.
INSTANTIATE_TEST_SUITE_P(
    MBS_KinematicsScratch, EulerParametersFromRotation,
    ::testing::Values(RotationCase{"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, {1, 0, 0, 0}},
                      RotationCase{"halfTurnX", {1, 0, 0, 0, -1, 0, 0, 0, -1}, 2, {0, 1, 0, 0}},
                      RotationCase{"halfTurnY", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, 3, {0, 0, 1, 0}},
                      RotationCase{"halfTurnZ", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, 4, {0, 0, 0, 1}},
                      // R11 = -R22 = 0 meets the inclusive test of branch 1
                      RotationCase{"quarterTurnX", {1, 0, 0, 0, 0, 1, 0, -1, 0}, 1, {h, h, 0, 0}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.label; });

TEST(MBS_KinematicsScratch, NaNMatrixEndsInLastBranch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a branch test that involves R(0, 0) cannot succeed. The
  // branch number is checked, the parameters are not.
  const double R[9] = {nan, 0, 0, 0, 1, 0, 0, 0, 1};
  MBM_DenseStandAloneVector e(4, 0.0);
  unsigned branch = 0;
  MBS_KinematicsScratch::eulerParametersFromRotationMatrixWithCase(3, R, &e, &branch);
  EXPECT_EQ(branch, 4u);
}

TEST(MBS_KinematicsScratch, RoundTripThroughRotationMatrixWithLeadingDimension) {
  // rotations spread over all four branches, stored in a 5-row array
  const double sets[4][4] = {
      {0.9, 0.1, -0.3, 0.2}, {0.1, 0.95, 0.2, -0.1}, {-0.2, 0.1, 0.9, 0.3}, {0.1, -0.3, 0.2, 0.9}};
  // In each set a different component dominates: e0, e1, e2, then e3.
  for (const auto& raw : sets) {
    const double n =
        std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2] + raw[3] * raw[3]);
    double e[4];
    for (int k = 0; k < 4; ++k) e[k] = raw[k] / n;
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(e, A);
    // Rows 3 and 4 are zero padding. Entry (1, 2) lies at 1 + 5*2 = 11, so a reader that assumed
    // three rows would pick up wrong values.
    double stored[15] = {};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) stored[i + 5 * j] = A[i + 3 * j];
    MBM_DenseStandAloneVector out(4, 0.0);
    MBS_KinematicsScratch::eulerParametersFromRotationMatrix(5, stored, &out);
    // the same rotation: e or -e
    const double sign =
        (out.data[0] * e[0] + out.data[1] * e[1] + out.data[2] * e[2] + out.data[3] * e[3]) > 0.0
            ? 1.0
            : -1.0;
    // e and -e describe the same rotation. For unit sets the dot product is close to 1 or -1, and
    // its sign aligns the two before they are compared.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out.data[k], sign * e[k], 1e-14);
  }
}

TEST(MBS_KinematicsScratch, RatesFromAngularVelocity) {
  MBS_KinematicsScratch scratch;
  MBM_DenseStandAloneVector ed(4, 0.0);
  const double omega[3] = {0.6, -1.0, 2.0};
  const double unit[4] = {1, 0, 0, 0};
  scratch.eulerParameterRatesFromAngularVelocity(omega, unit, &ed);
  // At the identity Gbar^T omega = (0, omega) and N = 1, so ed = (0, omega / 2), with 0.6 giving
  // 0.3.
  const double expected[4] = {0.0, 0.3, -0.5, 1.0};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(ed.data[k], expected[k], 1e-15);
  // doubling e halves ed
  const double twice[4] = {2, 0, 0, 0};
  // Gbar doubles while N grows from 1 to 4, so the factor becomes 2 / (2*4) = 1/4 instead of 1/2.
  scratch.eulerParameterRatesFromAngularVelocity(omega, twice, &ed);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(ed.data[k], 0.5 * expected[k], 1e-15);
  // any e: 2 Gbar(e) ed = omega and e.ed = 0
  const double e[4] = {0.5, -0.9, 0.3, 0.7};
  scratch.eulerParameterRatesFromAngularVelocity(omega, e, &ed);
  double w[3];
  MBS_EulerParameterForms::angularVelocityBody(e, ed.data, w);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], omega[i], 1e-14);
  // ed orthogonal to e means that N = e.e has zero rate.
  EXPECT_NEAR(e[0] * ed.data[0] + e[1] * ed.data[1] + e[2] * ed.data[2] + e[3] * ed.data[3], 0.0,
              1e-15);
}

TEST(MBS_KinematicsScratch, GMatrixDerivativeAtIdentityAndThroughView) {
  MBS_KinematicsScratch scratch;
  const double a = 1.5, b = -2.0, c = 0.5;
  const double unit[4] = {1, 0, 0, 0};
  // The fill value 7.0 reveals entries that were not written, including those that must become 0.
  MBM_GeneralDenseMatrix target(3, 4, 7.0);
  scratch.multiplyGMatrixDerivative(unit, a, b, c, &target);
  // [[0, 0, -2c, 2b], [0, 2c, 0, -2a], [0, -2b, 2a, 0]]
  const double rows[3][4] = {{0, 0, -2 * c, 2 * b}, {0, 2 * c, 0, -2 * a}, {0, -2 * b, 2 * a, 0}};
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(target.getValue(i, j), rows[i][j]) << i << j;

  // a view into a larger matrix is written with the base's leading dimension
  const double e[4] = {0.8, -0.2, 0.4, 0.5};
  const double v[3] = {a, b, c};
  double K[12];
  MBS_EulerParameterForms::transposedRotatedVectorDerivative(e, v, K);
  MBM_GeneralDenseMatrix base(7, 7, 7.0);
  MBM_GDSubM_of_GDM view(3, 4, 0, 3, base);
  scratch.multiplyGMatrixDerivative(e, a, b, c, &view);
  for (unsigned i = 0; i < 7; ++i) {
    for (unsigned j = 0; j < 7; ++j) {
      // The view covers rows 0..2 and columns 3..6, so base entry (1, 5) must equal K[1 + 3*2] =
      // K[7]. All other entries have to keep 7.0, the mirrored positions among them, because the
      // base is a general matrix.
      const bool inside = i < 3 && j >= 3;
      EXPECT_EQ(base.getValue(i, j), inside ? K[i + 3 * (j - 3)] : 7.0) << i << j;
    }
  }
}

TEST(MBS_KinematicsScratch, TransformVectorExpressesDifferenceInFrame) {
  MBS_KinematicsScratch scratch;
  // A: 90 degrees about z
  MBM_GeneralDenseMatrix A(3, 3, 0.0);
  A.setValue(0, 1, -1.0);
  A.setValue(1, 0, 1.0);
  A.setValue(2, 2, 1.0);
  // The last two entries differ by 200 between x and y, so the call with count 5 would show it if
  // they entered the result.
  const double x[5] = {3.0, 5.0, 7.0, 100.0, 100.0};
  const double y[5] = {1.0, 1.0, 1.0, -100.0, -100.0};
  MBM_DenseStandAloneVector out(3, 0.0);
  scratch.transformVector(3, x, y, &A, &out);
  // A^T (2, 4, 6) = (4, -2, 6)
  EXPECT_EQ(std::vector<double>(out.data, out.data + 3), (std::vector<double>{4.0, -2.0, 6.0}));
  // a longer count does not reach past the three values of the workspace
  scratch.transformVector(5, x, y, &A, &out);
  EXPECT_EQ(std::vector<double>(out.data, out.data + 3), (std::vector<double>{4.0, -2.0, 6.0}));
}
