/*
 * Prepares a kinematic run: it refuses when the parameter object carries an error text, otherwise
 * it evaluates the model once at time 0.0 and announces the monitoring on the status output.
 */
#include "SOL_KinematicSolver.h"

#include "IO_StatusOutput.h"
#include "MBS_Model.h"
#include "SOL_SolverParameter.h"

bool SOL_KinematicSolver::initialize() {
  // a solver made from a faulty block is not run
  if (parameter != nullptr && !parameter->errorText.empty()) return false;
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  if (messageSink != nullptr)
    messageSink->writeStatusMessage(
        "*************************************\n"
        "Simulation monitoring ...\n"
        "*************************************\n");
  return true;
}
