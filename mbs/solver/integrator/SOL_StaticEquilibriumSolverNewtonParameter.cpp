/*
 * Reads the tolerances, limits and linear-solver choice of the static Newton search, after the
 * base constructor has read the common settings. An absent SolverMaxTimeStep means 0.1 here,
 * although the common member then holds 1000.0.
 */
#include "SOL_StaticEquilibriumSolverNewtonParameter.h"

#include <cctype>
#include <string>

#include "IO_DataModelBlock.h"

SOL_StaticEquilibriumSolverNewtonParameter::SOL_StaticEquilibriumSolverNewtonParameter(
    IO_DataModelBlock* block)
    : SOL_StaticEquilibriumSolverParameter(block),
      useSVD(false),
      maxNumberOfIterations(1000),
      maxNumberOfStepSizeReductions(100),
      epsForNormOfForceResiduum(1e-6),
      epsForNormOfConstraintResiduum(1e-7),
      staticTimeStep(0.1) {
  // read (and checked) once, by the common settings
  staticTimeStep = block->hasKey("SolverMaxTimeStep") ? solverMaxTimeStep : 0.1;

  std::string mode = "PARDISO";
  if (block->hasKey("Mode")) block->getValue("Mode", &mode);
  // tolower is undefined for negative char values, hence the cast to unsigned char first.
  for (char& ch : mode) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Any other text selects the sparse solver without a message.
  useSVD = (mode == "svd");

  readPositive(block, "EpsForNormOfForceResiduum", &epsForNormOfForceResiduum, false, 1e-6);
  readPositive(block, "EpsForNormOfConstraintResiduum", &epsForNormOfConstraintResiduum, false,
               1e-7);
  readOptional(block, "MaxNumberOfIterations", &maxNumberOfIterations, 1000u);
  readOptional(block, "MaxNumberOfStepSizeReductions", &maxNumberOfStepSizeReductions, 100u);
}
