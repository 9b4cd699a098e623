#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the lateral force Fy for combined slip with turn slip. Inputs DfZ, Fz; output Fy.
class TIR_MF61_LateralForce {
 public:
  TIR_MF61_LateralForce(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_LateralForce() = default;
  virtual std::string getClassName() const { return "TIR_MF61_LateralForce"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
