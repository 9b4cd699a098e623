#pragma once

#include <cmath>

#include "TIR_Item.h"

/// Side slip: the slip tangent is relaxed in time; alpha = atan(T), alpha* = sgn(V_x) T.
class TIR_SideSlipAngle : public TIR_Item {
 public:
  explicit TIR_SideSlipAngle(double timeConstant) : tau(timeConstant) {}
  std::string getClassName() const override { return "TIR_SideSlipAngle"; }
  double weight(double t) const {
    const double w = (t - lastTime) / tau;
    return std::isnan(w) ? 1.0 : std::fmin(w, 1.0);
  }
  double alpha = 0.0;
  double lastTime = 0.0;
  double tau;
  double alphaStar = 0.0;
  double tangent = 0.0;
  double tangentInstant = 0.0;
  double lastTangent = 0.0;
  double lateralSpeed = 0.0;  // P-dot . y_c
  double speed = 0.0;         // v' . x_c
};
