#pragma once

#include "SOL_SolverParameter.h"

/// Parameters of the time-integrating solvers; no keys of its own.
class SOL_DynSolverParameter : public SOL_SolverParameter {
 public:
  explicit SOL_DynSolverParameter(IO_DataModelBlock* block) : SOL_SolverParameter(block) {}
};
