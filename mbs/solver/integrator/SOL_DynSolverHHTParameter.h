#pragma once

#include <cstdint>

#include "SOL_DynSolverParameter.h"

/// Keys of the HHT integrator (sub-names "HHT" and "HHT_Negrut").
class SOL_DynSolverHHTParameter : public SOL_DynSolverParameter {
 public:
  /// After the common keys: the required Alpha, MaxNumberOfInnerIterations and
  /// GlobalErrorTolerance, then the optional UsePardisoScalingAndMatching (no), ModifyNewmark
  /// (no) and MaxNumOfTimeStepsUsingSameFactorizedJacobian (-1). A missing Alpha leaves alpha,
  /// beta and gamma NaN, a missing iteration pair leaves 0, 0, a missing tolerance 1.0; the
  /// block keeps the missing-key texts. GlobalErrorTolerance must be positive and finite;
  /// Alpha is range-checked by the solver.
  explicit SOL_DynSolverHHTParameter(IO_DataModelBlock* block);

  /// HHT parameter
  double alpha;
  /// beta = (1 - alpha)^2 / 4
  double beta;
  /// gamma = 1/2 - alpha
  double gamma;
  /// [0]: most outer iterations per step, each ending with a fresh factorisation;
  /// [1]: most corrections with a reused factorisation per outer iteration (0: no reuse)
  uint32_t maxNumberOfInnerIterations[2];
  /// integration tolerance of the local error estimate
  double globalErrorTolerance;
  /// scaling and matching of the sparse solver for the whole run
  bool usePardisoScalingAndMatching;
  /// modified Newmark update of the Euler parameters
  bool modifyNewmark;
  /// a fresh factorisation after that many accepted steps; compared as unsigned, so a
  /// negative value means never
  int32_t maxNumOfTimeStepsUsingSameFactorizedJacobian;
  /// Newton bound relative to the error bound
  double newtonToleranceFactor;
};
