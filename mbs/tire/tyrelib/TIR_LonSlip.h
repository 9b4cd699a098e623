#pragma once

#include <cmath>

#include "TIR_Item.h"

/// Longitudinal slip, relaxed in time from the value of the last converged step.
class TIR_LonSlip : public TIR_Item {
 public:
  explicit TIR_LonSlip(double timeConstant) : tau(timeConstant) {}
  std::string getClassName() const override { return "TIR_LonSlip"; }
  /// Relaxation weight min((t - tLast)/tau, 1); 1 when the quotient is not a number.
  double weight(double t) const {
    const double w = (t - lastTime) / tau;
    return std::isnan(w) ? 1.0 : std::fmin(w, 1.0);
  }
  double kappa = 0.0;
  double kappaInstant = 0.0;
  double effectiveSpeed = 0.0;  // v' . x_c
  double slipSpeed = 0.0;       // v_s . x_c
  double lastTime = 0.0;
  double lastKappa = 0.0;
  double tau;
};
