#pragma once

#include <string>

#include "TIR_FunctionGroup.h"

/// PAC2002 part: the normalised load increment DfZ of a given vertical force. Inputs Fz; output
/// DfZ.
class TIR_PAC2002_NormedNormalLoad {
 public:
  TIR_PAC2002_NormedNormalLoad(TIR_KinematicState* state, TIR_TireParameters* parameters);
  virtual ~TIR_PAC2002_NormedNormalLoad() = default;
  virtual std::string getClassName() const { return "TIR_PAC2002_NormedNormalLoad"; }

  double value = 0.0;
  TIR_FunctionGroup nodes;
};
