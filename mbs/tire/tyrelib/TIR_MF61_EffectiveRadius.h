#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the effective rolling radius Reff from the spin and the vertical force. Inputs Fz;
/// output Reff.
class TIR_MF61_EffectiveRadius {
 public:
  TIR_MF61_EffectiveRadius(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_EffectiveRadius() = default;
  virtual std::string getClassName() const { return "TIR_MF61_EffectiveRadius"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
