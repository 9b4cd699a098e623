#pragma once

#include "FL_FunctionObject.h"

/// A function of one argument with its first and second derivative.
class FL_1DFunction : public FL_FunctionObject {
 public:
  virtual double getValue(double x) = 0;
  virtual double getFirstDerivative(double x) = 0;
  virtual double getSecondDerivative(double x) = 0;
};
