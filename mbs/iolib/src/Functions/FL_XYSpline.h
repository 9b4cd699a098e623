#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FL_1DFunction.h"

/// Points of a spline through x-y data. The x values are expected to increase strictly; they
/// are neither tested nor sorted. This base answers 0.0 for the value and both derivatives.
class FL_XYSpline : public FL_1DFunction {
 public:
  std::string getClassName() const override { return "FL_XYSpline"; }
  double getValue(double) override { return 0.0; }
  double getFirstDerivative(double) override { return 0.0; }
  double getSecondDerivative(double) override { return 0.0; }
  /// Replaces the points by copies of the n given ones and resets the cached interval.
  virtual void setNewXAndYData(std::size_t n, const double* x, const double* y);

  std::vector<double> xValues;
  std::vector<double> yValues;
  /// Interval found by the last evaluation, where the next search starts.
  uint64_t cachedInterval = 0;
  uint64_t pointCount = 0;
};
