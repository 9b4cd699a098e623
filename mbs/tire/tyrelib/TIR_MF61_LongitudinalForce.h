#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the longitudinal force Fx for combined slip with the spin reduction. Inputs DfZ,
/// Fz; output Fx.
class TIR_MF61_LongitudinalForce {
 public:
  TIR_MF61_LongitudinalForce(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_LongitudinalForce() = default;
  virtual std::string getClassName() const { return "TIR_MF61_LongitudinalForce"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
