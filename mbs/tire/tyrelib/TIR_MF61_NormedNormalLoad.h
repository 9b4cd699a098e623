#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// MF 6.1 part: the normalised load increment DfZ from the vertical force. Inputs Fz; output DfZ.
class TIR_MF61_NormedNormalLoad {
 public:
  TIR_MF61_NormedNormalLoad(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_MF61_NormedNormalLoad() = default;
  virtual std::string getClassName() const { return "TIR_MF61_NormedNormalLoad"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
