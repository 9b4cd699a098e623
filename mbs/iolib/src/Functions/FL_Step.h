#pragma once

#include <string>

#include "FL_1DFunction.h"

/// Step from initialValue (y0) to finalValue (y1). The hard step switches at begin (x0). A
/// smooth step ("polynomial" or "cosine", exact lower case) runs from x0 to end (x1) with
/// t = (x - x0) / (x1 - x0); its value is y1 from x1 on and its derivatives are 0 outside the
/// closed range [x0, x1]. A smooth step whose end does not lie above its begin acts as the hard
/// step, derivatives 0.
class FL_Step : public FL_1DFunction {
 public:
  FL_Step(double begin, double initialValue, double end, double finalValue,
          const std::string& mode);

  std::string getClassName() const override { return "FL_Step"; }
  double getValue(double x) override;
  double getFirstDerivative(double x) override;
  double getSecondDerivative(double x) override;

  bool smooth;
  double begin;
  double initialValue;
  double end;
  double finalValue;
  std::string mode;

 private:
  bool isPolynomial() const { return mode == "polynomial"; }
};
