/*
 * Holds the working state and a copy from the last accepted step, so that a failed attempt is
 * undone by copying back. Until a subclass sets timeManager, the time reads 0 and the end is not
 * reached.
 */
#include "SOL_DynSolver.h"

#include <vector>

#include "IO_StatusOutput.h"
#include "MBM_DenseVector.h"
#include "MBS_Model.h"
#include "SOL_SimTimeManager.h"

SOL_DynSolver::SOL_DynSolver(MBS_Model* model, IO_OutputManager* outputManager)
    : SOL_Solver(model, outputManager),
      timeManager(nullptr),
      qPrev(wholeCount(q.wholeVector), {}, {}),
      qdPrev(wholeCount(q.wholeVector), {}, {}),
      lambdaPrev({}, wholeCount(lambda.wholeVector)) {
  // the copies start at zero until the first accepted step
  qPrev.wholeVector->setAllValues(0.0);
  qdPrev.wholeVector->setAllValues(0.0);
  if (lambdaPrev.wholeVector != nullptr) lambdaPrev.wholeVector->setAllValues(0.0);
}

// SOL_DynSolverHHT holds the same object as timeManagerHHT and must not delete it as well.
SOL_DynSolver::~SOL_DynSolver() { delete timeManager; }

std::vector<unsigned> SOL_DynSolver::wholeCount(const MBM_DenseVector* v) {
  return {v != nullptr ? v->size : 0u};
}

void SOL_DynSolver::setEndTime(double tEnd) {
  if (timeManager != nullptr) timeManager->tEnd = tEnd;
}

bool SOL_DynSolver::initialize() {
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  if (timeManager != nullptr) timeManager->t = timeManager->tStart;
  // Needs t set to tStart first, because getCurrentTime reads it from the time manager.
  model->setTimeOfLastSuccessfulStep(getCurrentTime());
  model->resetModel();
  if (messageSink != nullptr)
    messageSink->writeStatusMessage(
        "\n*************************************\n"
        "Simulation monitoring ...\n"
        "*************************************\n\n");
  return true;
}

void SOL_DynSolver::reset() {
  if (timeManager != nullptr) timeManager->reset();
}

double SOL_DynSolver::getCurrentTime() { return timeManager != nullptr ? timeManager->t : 0.0; }

bool SOL_DynSolver::isEndTimeReached() {
  return timeManager != nullptr && timeManager->endReached && errorText.empty();
}

// SOL_DynSolverHHT repeats these copies block by block without calling this method, so a vector
// added here must be added there too.
void SOL_DynSolver::acceptStep() {
  qPrev = q;
  qdPrev = qd;
  lambdaPrev = lambda;
  model->setTimeOfLastSuccessfulStep(getCurrentTime());
}

// Leaves qdd as the attempt made it; the HHT override then restores it from zPrev.
void SOL_DynSolver::rejectStep() {
  q = qPrev;
  qd = qdPrev;
  lambda = lambdaPrev;
}
