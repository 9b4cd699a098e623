#pragma once

// Central finite differences for checking analytic derivatives in tests.
//
// Steps are relative: h = step * max(1, |x|), rounded so that x + h and x - h are exact
// neighbours of x. The default step cbrt(eps) balances truncation (O(h^2)) against rounding
// (O(eps/h)), which leaves about 1e-10 relative error for smooth functions of order one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <vector>

namespace tvtest {

inline double defaultStep() { return std::cbrt(std::numeric_limits<double>::epsilon()); }

inline double stepFor(double x, double step) {
  double h = step * std::max(1.0, std::fabs(x));
  volatile double shifted = x + h;
  return shifted - x;
}

/// f'(x) ~ (f(x + h) - f(x - h)) / (2h) for a callable double f(double).
template <class F>
double centralDerivative(F&& f, double x, double step = defaultStep()) {
  double h = stepFor(x, step);
  return (f(x + h) - f(x - h)) / (2.0 * h);
}

/// J(i, j) = dy_i/dx_j of y = f(x), R^n -> R^m, by central differences; column-major m x n,
/// J(i, j) at [i + j*m]. f is called as f(const double* x, double* y) with n inputs, m outputs.
template <class F>
std::vector<double> centralJacobian(F&& f, const std::vector<double>& x, std::size_t m,
                                    double step = defaultStep()) {
  const std::size_t n = x.size();
  std::vector<double> jacobian(m * n, 0.0);
  std::vector<double> xs(x);
  std::vector<double> yPlus(m), yMinus(m);
  for (std::size_t j = 0; j < n; ++j) {
    double h = stepFor(x[j], step);
    xs[j] = x[j] + h;
    f(xs.data(), yPlus.data());
    xs[j] = x[j] - h;
    f(xs.data(), yMinus.data());
    xs[j] = x[j];
    for (std::size_t i = 0; i < m; ++i) jacobian[i + j * m] = (yPlus[i] - yMinus[i]) / (2.0 * h);
  }
  return jacobian;
}

/// Success when every entry satisfies |a - b| <= absTol + relTol * max(|a|, |b|); otherwise
/// the failure names the worst entry (i, j, analytic, numeric). Both are column-major m x n.
inline ::testing::AssertionResult compareJacobian(const double* analytic,
                                                  const std::vector<double>& numeric, std::size_t m,
                                                  std::size_t n, double relTol, double absTol) {
  if (numeric.size() != m * n)
    return ::testing::AssertionFailure()
           << "numeric Jacobian has " << numeric.size() << " entries, expected " << m << " x " << n;
  // worst entry by its error relative to its tolerance; a NaN counts as infinitely bad
  const double inf = std::numeric_limits<double>::infinity();
  double worst = -1.0;
  std::size_t worstIndex = 0;
  bool failed = false;
  for (std::size_t k = 0; k < m * n; ++k) {
    double a = analytic[k], b = numeric[k];
    double tolerance = absTol + relTol * std::max(std::fabs(a), std::fabs(b));
    double error = std::fabs(a - b);
    if (!(error <= tolerance)) failed = true;
    double ratio =
        std::isnan(error) ? inf : (tolerance > 0.0 ? error / tolerance : (error > 0.0 ? inf : 0.0));
    if (ratio > worst) {
      worst = ratio;
      worstIndex = k;
    }
  }
  if (!failed) return ::testing::AssertionSuccess();
  std::ostringstream text;
  text.precision(17);
  text << "worst entry (" << worstIndex % m << ", " << worstIndex / m << "): analytic "
       << analytic[worstIndex] << ", numeric " << numeric[worstIndex] << " (relTol " << relTol
       << ", absTol " << absTol << ")";
  return ::testing::AssertionFailure() << text.str();
}

inline ::testing::AssertionResult compareJacobian(const std::vector<double>& analytic,
                                                  const std::vector<double>& numeric, std::size_t m,
                                                  std::size_t n, double relTol, double absTol) {
  if (analytic.size() != m * n)
    return ::testing::AssertionFailure() << "analytic Jacobian has " << analytic.size()
                                         << " entries, expected " << m << " x " << n;
  return compareJacobian(analytic.data(), numeric, m, n, relTol, absTol);
}

/// Compares the analytic derivative of a scalar function at x with its central difference.
template <class F>
::testing::AssertionResult checkDerivative(F&& f, double x, double analytic, double relTol,
                                           double absTol, double step = defaultStep()) {
  std::vector<double> numeric(1, centralDerivative(f, x, step));
  ::testing::AssertionResult result = compareJacobian(&analytic, numeric, 1, 1, relTol, absTol);
  if (!result) result << " at x = " << x;
  return result;
}

}  // namespace tvtest
