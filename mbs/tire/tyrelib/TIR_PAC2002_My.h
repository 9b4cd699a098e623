#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the rolling resistance moment My. Inputs Fx, Fz; output My,
/// opposing the spin OMEGA and ramped to 0 below a rolling speed OMEGA R0 of 1 m/s.
class TIR_PAC2002_My {
 public:
  TIR_PAC2002_My(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_My() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_My"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
