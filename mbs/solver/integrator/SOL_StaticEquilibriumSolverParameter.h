#pragma once

#include "SOL_SolverParameter.h"

/// Parameters of the static-equilibrium solvers; no keys of its own.
class SOL_StaticEquilibriumSolverParameter : public SOL_SolverParameter {
 public:
  explicit SOL_StaticEquilibriumSolverParameter(IO_DataModelBlock* block)
      : SOL_SolverParameter(block) {}
};
