#pragma once

#include "TIR_CoSy.h"

/// Wheel frame from the wheel-centre position and the Euler parameters (not normalised);
/// angular velocity 2 G(e) de/dt. The spin axis is the frame's y axis.
class TIR_Tire_CoSy : public TIR_CoSy {
 public:
  TIR_Tire_CoSy();
  void update(const double* q, const double* road) override;
  /// Spin axis: column 1 of the rotation.
  const double* spinAxis() const { return rotation + 3; }
};
