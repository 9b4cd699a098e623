#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the longitudinal force Fx for combined slip. Inputs DfZ, Fz; output Fx.
class TIR_PAC2002_LongitudinalForce {
 public:
  TIR_PAC2002_LongitudinalForce(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_LongitudinalForce() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_LongitudinalForce"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
