#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the vertical tyre force Fz from deflection, deflection rate, spin and the
/// horizontal forces. Inputs Fx, Fy; output Fz.
class TIR_PAC2002_NormalLoad {
 public:
  TIR_PAC2002_NormalLoad(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_NormalLoad() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_NormalLoad"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
