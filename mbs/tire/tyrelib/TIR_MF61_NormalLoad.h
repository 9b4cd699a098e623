#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the vertical tyre force Fz from deflection, deflection rate, spin and the
/// horizontal forces. Inputs Fx, Fy; output Fz.
class TIR_MF61_NormalLoad {
 public:
  TIR_MF61_NormalLoad(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_NormalLoad() = default;
  virtual std::string getClassName() const { return "TIR_MF61_NormalLoad"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
