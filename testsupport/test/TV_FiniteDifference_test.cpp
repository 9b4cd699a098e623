/*
 * Checks the finite-difference helpers against functions with known derivatives, and checks that
 * the comparison rejects wrong ones. The Jacobian test edits one analytic array step by step, and
 * the edits accumulate.
 */
#include "TV_FiniteDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(TV_FiniteDifference, centralDerivativeIsSecondOrderAccurate) {
  EXPECT_NEAR(tvtest::centralDerivative([](double x) { return std::sin(x); }, 0.7), std::cos(0.7),
              1e-10);
  // the step scales with |x|
  EXPECT_NEAR(tvtest::centralDerivative([](double x) { return x * x * x; }, 1e4), 3e8, 3e8 * 1e-9);
  EXPECT_TRUE(tvtest::checkDerivative([](double x) { return std::exp(x); }, -1.0, std::exp(-1.0),
                                      1e-8, 0.0));
  EXPECT_FALSE(tvtest::checkDerivative([](double x) { return std::exp(x); }, -1.0,
                                       1.01 * std::exp(-1.0), 1e-8, 0.0));
}

// y = (x0 x1, sin x0, x1^2): R^2 -> R^3
void f(const double* x, double* y) {
  y[0] = x[0] * x[1];
  y[1] = std::sin(x[0]);
  y[2] = x[1] * x[1];
}

TEST(TV_FiniteDifference, jacobianIsColumnMajorAndNamesWorstEntry) {
  const std::vector<double> x = {0.3, -2.0};
  // column 0: d/dx0, column 1: d/dx1
  std::vector<double> analytic = {x[1], std::cos(x[0]), 0.0, x[0], 0.0, 2.0 * x[1]};
  std::vector<double> numeric = tvtest::centralJacobian(f, x, 3);
  EXPECT_TRUE(tvtest::compareJacobian(analytic, numeric, 3, 2, 1e-8, 1e-10));

  // Two errors of different weight: entry 1 is off by 1e-4 against a tolerance near 1e-8, a ratio
  // of about 1e4, while entry 5 is off by 1e-2 against about 4e-8, a ratio of about 2.5e5. Entry 5
  // is therefore reported, as row 5 % 3 = 2, column 5 / 3 = 1.
  analytic[1 + 0 * 3] += 1e-4;
  analytic[2 + 1 * 3] += 1e-2;
  ::testing::AssertionResult result = tvtest::compareJacobian(analytic, numeric, 3, 2, 1e-8, 1e-10);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("worst entry (2, 1): analytic -3.99"),
            std::string::npos)
      << result.message();

  // A NaN entry ranks as infinite, so it displaces the finite ratio of entry 5.
  analytic[0] = std::numeric_limits<double>::quiet_NaN();
  result = tvtest::compareJacobian(analytic, numeric, 3, 2, 1e-8, 1e-10);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("worst entry (0, 0)"), std::string::npos)
      << result.message();

  // Six entries cannot be 2 x 2, so the size check fails before any value is compared.
  EXPECT_FALSE(tvtest::compareJacobian(analytic, numeric, 2, 2, 1e-8, 1e-10));
}

}  // namespace
