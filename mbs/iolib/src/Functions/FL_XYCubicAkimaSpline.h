#pragma once

#include <vector>

#include "FL_XYSpline.h"

/// Cubic Akima spline. On interval i, with h = x - x(i):
///   s(x) = y(i) + b(i) h + c(i) h^2 + d(i) h^3.
/// c and d of the last point are 0, so at and beyond the last point the spline is the straight
/// line y(n-1) + b(n-1) h; below the first point the first interval's cubic continues.
/// A spline without (computed) points answers 0.0.
class FL_XYCubicAkimaSpline : public FL_XYSpline {
 public:
  std::string getClassName() const override { return "FL_XYCubicAkimaSpline"; }
  double getValue(double x) override;
  double getFirstDerivative(double x) override;
  double getSecondDerivative(double x) override;
  /// Takes at least 3 points and computes the coefficients; with fewer it sets the error text
  /// and keeps the previous points and coefficients.
  void setNewXAndYData(std::size_t n, const double* x, const double* y) override;
  /// Computes b, c and d from the first pointCount stored points. With fewer than 2 points it
  /// sets the error text and leaves no coefficients, so the spline answers 0.0.
  void computeCoefficients();

  std::vector<double> b;
  std::vector<double> c;
  std::vector<double> d;

 private:
  /// Number of points the evaluation can use: pointCount when the points and coefficients
  /// hold that many entries, else 0.
  std::size_t evaluablePoints() const;
  /// Interval holding x, searched one interval at a time from the cached one, which it updates.
  std::size_t findInterval(double x, std::size_t n);
};
