#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the overturning couple Mx. Inputs Fy, Fz; output Mx.
class TIR_PAC2002_OverturningCouple {
 public:
  TIR_PAC2002_OverturningCouple(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_OverturningCouple() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_OverturningCouple"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
