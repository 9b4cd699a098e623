#pragma once

#include "SOL_SolverParameter.h"

/// Parameters of the kinematic solvers; no keys of its own.
class SOL_KinematicSolverParameter : public SOL_SolverParameter {
 public:
  explicit SOL_KinematicSolverParameter(IO_DataModelBlock* block) : SOL_SolverParameter(block) {}
};
