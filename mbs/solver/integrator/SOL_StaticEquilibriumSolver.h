#pragma once

#include <string>

#include "SOL_Solver.h"

/// Base of the static-equilibrium solvers: a pseudo-time that counts the equilibrium searches,
/// the force residual R and the constraint residual C, and the consistent start state.
class SOL_StaticEquilibriumSolver : public SOL_Solver {
 public:
  SOL_StaticEquilibriumSolver(MBS_Model* model, IO_OutputManager* outputManager);
  SOL_StaticEquilibriumSolver(const SOL_StaticEquilibriumSolver&) = delete;
  SOL_StaticEquilibriumSolver& operator=(const SOL_StaticEquilibriumSolver&) = delete;
  ~SOL_StaticEquilibriumSolver() override;

  std::string getClassName() const override { return "SOL_StaticEquilibriumSolver"; }
  void setEndTime(double time) override { endTime = time; }
  /// Consistent initial conditions, then qd, R and C zeroed. False, with the reason in
  /// errorText, when they were not found or the solver was made from a faulty block.
  bool initialize() override;
  bool solveNextStep() override { return true; }
  double getCurrentTime() override { return currentTime; }
  /// One equilibrium search; true when an equilibrium was found.
  virtual bool solveStaticEquilibrium() { return false; }

  /// pseudo-time: startTime after initialize, + staticTimeStep per solveNextStep
  double currentTime;
  double startTime;
  /// stored only
  double endTime;
  /// R = C_q^T lambda - Q_applied + Q_elastic; owned
  MBS_ModelPhysicalDofVector* forceResidual;
  /// C: inner rows, then external rows; owned
  MBS_ModelConstraintDofVector* constraintViolation;
};
