/*
 * Prepares the state from which a static-equilibrium search starts. The constructor allocates the
 * two residual vectors and the destructor frees them; initialize evaluates the model at time 0.0,
 * has the initial-condition manager work on q, qd, qdd and lambda, and then clears the velocities
 * and both residuals.
 */
#include "SOL_StaticEquilibriumSolver.h"

#include "IO_StatusOutput.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBS_Model.h"
#include "SOL_InitialConditionManager.h"

SOL_StaticEquilibriumSolver::SOL_StaticEquilibriumSolver(MBS_Model* model,
                                                         IO_OutputManager* outputManager)
    : SOL_Solver(model, outputManager),
      currentTime(0.0),
      startTime(0.0),
      endTime(0.0),
      forceResidual(new MBS_ModelPhysicalDofVector(model)),
      constraintViolation(new MBS_ModelConstraintDofVector(model)) {}

SOL_StaticEquilibriumSolver::~SOL_StaticEquilibriumSolver() {
  delete forceResidual;
  delete constraintViolation;
}

bool SOL_StaticEquilibriumSolver::initialize() {
  // a solver made from a faulty block is not run
  if (!errorText.empty()) return false;
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  currentTime = startTime;

  SOL_InitialConditionManager manager(model, messageSink);
  if (!manager.computeInitialState(&q, &qd, &qdd, &lambda)) {
    errorText += manager.errorText;
    return false;
  }
  if (messageSink != nullptr)
    messageSink->writeStatusMessage("Finished computation of initial state.");
  // This has to come after the manager, which also receives qd: the search is for a state at rest.
  // The accelerations are left as they are.
  if (qd.wholeVector != nullptr) qd.wholeVector->setAllValues(0.0);
  if (forceResidual->wholeVector != nullptr) forceResidual->wholeVector->setAllValues(0.0);
  if (constraintViolation->wholeVector != nullptr)
    constraintViolation->wholeVector->setAllValues(0.0);
  return true;
}
