#pragma once

#include <string>

#include "SOL_Solver.h"

/// Base of the kinematic solvers, which move the positions until the constraints hold.
class SOL_KinematicSolver : public SOL_Solver {
 public:
  SOL_KinematicSolver(MBS_Model* model, IO_OutputManager* outputManager)
      : SOL_Solver(model, outputManager) {}

  std::string getClassName() const override { return "SOL_KinematicSolver"; }
  /// Evaluates the model at time 0.0 and prints the monitoring banner; false when the solver
  /// was made from a faulty block.
  bool initialize() override;
};
