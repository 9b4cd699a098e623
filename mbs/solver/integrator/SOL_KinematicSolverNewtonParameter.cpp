/*
 * Reads the settings of the kinematic Newton iteration from its input block, after the base class
 * has read its own.
 */
#include "SOL_KinematicSolverNewtonParameter.h"

#include <limits>

#include "IO_DataModelBlock.h"

// The NaN start values matter: a NaN fails every <= test, so a bound or weight left without a
// value cannot pass for convergence.
SOL_KinematicSolverNewtonParameter::SOL_KinematicSolverNewtonParameter(IO_DataModelBlock* block)
    : SOL_KinematicSolverParameter(block),
      usePardisoScalingAndMatching(true),
      epsForNormOfPhysicalAndConstraintDOFs(std::numeric_limits<double>::quiet_NaN()),
      scaleNormQDelta(std::numeric_limits<double>::quiet_NaN()),
      scaleNormC(std::numeric_limits<double>::quiet_NaN()) {
  readPositive(block, "EpsForNormOfPhysicalAndConstraintDOFs",
               &epsForNormOfPhysicalAndConstraintDOFs, true, 0.0);
  // weights of the convergence measure; 0 leaves a norm out
  block->getDoubleValue("ScaleNormQDelta", &scaleNormQDelta);
  block->getDoubleValue("ScaleNormC", &scaleNormC);
  readOptional(block, "usePardisoScalingAndMatching", &usePardisoScalingAndMatching, true);
}
