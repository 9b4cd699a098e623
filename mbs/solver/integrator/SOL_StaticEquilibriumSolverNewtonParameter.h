#pragma once

#include <cstdint>

#include "SOL_StaticEquilibriumSolverParameter.h"

/// Keys of the static-equilibrium Newton solver (sub-name "NEWTON"), all optional.
class SOL_StaticEquilibriumSolverNewtonParameter : public SOL_StaticEquilibriumSolverParameter {
 public:
  /// After the common keys: SolverMaxTimeStep (0.1, into staticTimeStep), Mode ("PARDISO"),
  /// EpsForNormOfForceResiduum (1e-6), EpsForNormOfConstraintResiduum (1e-7),
  /// MaxNumberOfIterations (1000), MaxNumberOfStepSizeReductions (100). The two tolerances
  /// must be positive and finite.
  explicit SOL_StaticEquilibriumSolverNewtonParameter(IO_DataModelBlock* block);

  /// Mode "svd" in any letter case: dense SVD solves instead of the sparse solver
  bool useSVD;
  /// Newton iterations per solveNextStep
  uint32_t maxNumberOfIterations;
  /// trials of the step-size search per Newton iteration
  uint32_t maxNumberOfStepSizeReductions;
  /// bound on ||R||
  double epsForNormOfForceResiduum;
  /// bound on ||C||
  double epsForNormOfConstraintResiduum;
  /// pseudo-time added by each solveNextStep
  double staticTimeStep;
};
