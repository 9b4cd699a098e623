#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the aligning torque Mz for combined slip with turn slip. Inputs DfZ, Fx, Fy, Fz;
/// output Mz.
class TIR_MF61_AligningTorque {
 public:
  TIR_MF61_AligningTorque(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_AligningTorque() = default;
  virtual std::string getClassName() const { return "TIR_MF61_AligningTorque"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
