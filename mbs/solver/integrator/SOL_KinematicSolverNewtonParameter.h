#pragma once

#include "SOL_KinematicSolverParameter.h"

/// Keys of the kinematic Newton solver (sub-name "Newton").
class SOL_KinematicSolverNewtonParameter : public SOL_KinematicSolverParameter {
 public:
  /// After the common keys: the required EpsForNormOfPhysicalAndConstraintDOFs, ScaleNormQDelta
  /// and ScaleNormC, then usePardisoScalingAndMatching (yes). A missing required key leaves
  /// its member NaN and the block's missing-key text; the tolerance must be positive and finite.
  explicit SOL_KinematicSolverNewtonParameter(IO_DataModelBlock* block);

  /// scaling and matching in the sparse solver
  bool usePardisoScalingAndMatching;
  /// convergence bound of scaleNormQDelta*||dq|| + scaleNormC*||C||
  double epsForNormOfPhysicalAndConstraintDOFs;
  double scaleNormQDelta;
  double scaleNormC;
};
