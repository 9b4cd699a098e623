#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the aligning torque Mz for combined slip. Inputs DfZ, Fx, Fy, Fz; output Mz.
class TIR_PAC2002_AligningTorque {
 public:
  TIR_PAC2002_AligningTorque(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_AligningTorque() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_AligningTorque"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
