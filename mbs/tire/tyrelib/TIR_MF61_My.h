#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the rolling resistance moment My. Inputs Fx, Fz; output My,
/// opposing the spin OMEGA and ramped to 0 below a rolling speed OMEGA R0 of 1 m/s.
class TIR_MF61_My {
 public:
  TIR_MF61_My(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_My() = default;
  virtual std::string getClassName() const { return "TIR_MF61_My"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
