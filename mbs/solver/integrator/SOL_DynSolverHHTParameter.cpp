/*
 * Reads the HHT keys of a data block on top of what the base class takes from it, derives beta and
 * gamma from alpha, and keeps a preset value for each optional key.
 */
#include "SOL_DynSolverHHTParameter.h"

#include <limits>

#include "IO_DataModelBlock.h"

SOL_DynSolverHHTParameter::SOL_DynSolverHHTParameter(IO_DataModelBlock* block)
    : SOL_DynSolverParameter(block),
      alpha(std::numeric_limits<double>::quiet_NaN()),
      beta(std::numeric_limits<double>::quiet_NaN()),
      gamma(std::numeric_limits<double>::quiet_NaN()),
      maxNumberOfInnerIterations{0, 0},
      globalErrorTolerance(1.0),
      usePardisoScalingAndMatching(false),
      modifyNewmark(false),
      maxNumOfTimeStepsUsingSameFactorizedJacobian(-1),
      newtonToleranceFactor(0.001) {
  // Alpha has to be read before the two formulas below use it, so a NaN left here spreads to beta
  // and gamma. For alpha = -0.1 they become 0.3025 and 0.6.
  block->getDoubleValue("Alpha", &alpha);
  // beta = (1 - alpha)^2 / 4, gamma = 1/2 - alpha
  beta = (1.0 - alpha) * (1.0 - alpha) * 0.25;
  gamma = 0.5 - alpha;
  block->getValueByType("MaxNumberOfInnerIterations", maxNumberOfInnerIterations,
                        IO_UNSIGNED_INT_ARRAY_2);
  readPositive(block, "GlobalErrorTolerance", &globalErrorTolerance, true, 1.0);
  readOptional(block, "UsePardisoScalingAndMatching", &usePardisoScalingAndMatching, false);
  readOptional(block, "ModifyNewmark", &modifyNewmark, false);
  readOptional(block, "MaxNumOfTimeStepsUsingSameFactorizedJacobian",
               &maxNumOfTimeStepsUsingSameFactorizedJacobian, -1);
}
