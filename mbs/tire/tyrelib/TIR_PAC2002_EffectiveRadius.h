#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the effective rolling radius Reff from the spin and a given vertical force. Inputs
/// Fz; output Reff.
class TIR_PAC2002_EffectiveRadius {
 public:
  TIR_PAC2002_EffectiveRadius(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_EffectiveRadius() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_EffectiveRadius"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
