#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the lateral force Fy for combined slip. Inputs DfZ, Fz; output Fy.
class TIR_PAC2002_LateralForce {
 public:
  TIR_PAC2002_LateralForce(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_LateralForce() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_LateralForce"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
