#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the overturning couple Mx. Inputs Fy, Fz; output Mx.
class TIR_MF61_OverturningCouple {
 public:
  TIR_MF61_OverturningCouple(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_OverturningCouple() = default;
  virtual std::string getClassName() const { return "TIR_MF61_OverturningCouple"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
