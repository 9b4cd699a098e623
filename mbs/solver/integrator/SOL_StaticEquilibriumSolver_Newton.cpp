/*
 * Finds static equilibria by Newton iterations in q and lambda with step halving. solveNextStep
 * advances the pseudo-time and runs one search. The search alternates updateResidualAndJacobian,
 * which derives rhs, the Jacobian and the norms from the current state, with solveLinearSystem,
 * which turns them into a correction. These steps communicate through members, so the residual
 * update has to follow each change of q or lambda before a norm is read. The state is kept between
 * searches, so a search starts from where the previous one ended.
 */
#include "SOL_StaticEquilibriumSolver_Newton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "IO_DataModelBlock.h"
#include "IO_StatusOutput.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBM_UndefinedDenseLinearSystemSVD.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_Model.h"
#include "SOL_RoundOff.h"
#include "SOL_StaticEquilibriumSolverNewtonParameter.h"
#include "SparseSolver.h"

namespace {

// Compares bits, not numbers: 0.0 and -0.0 count as different, while a NaN with the same bits
// counts as equal. The test for n == 0 keeps memcmp away from null pointers.
bool sameBits(const double* x, const double* y, unsigned n) {
  return n == 0 || std::memcmp(x, y, n * sizeof(double)) == 0;
}

// A vector without data has norm 0, so a model without constraint rows meets the constraint
// tolerance.
double norm(const MBM_DenseVector* x) {
  if (x == nullptr || x->data == nullptr) return 0.0;
  double out = 0.0;
  return MBM_DenseVector::euclideanNorm(x, &out);
}

// A NaN entry is passed over, because std::max keeps its first argument when the comparison fails.
// The search detects NaN through the norms instead.
double maxAbs(const MBM_DenseVector* x, unsigned n) {
  double m = 0.0;
  if (x == nullptr || x->data == nullptr) return m;
  for (unsigned i = 0; i < n; ++i) m = std::max(m, std::fabs(x->data[i]));
  return m;
}

// Accepts a vector without data, so callers need no test of their own for a model that lacks such
// rows.
void setAll(MBM_DenseVector* x, double value) {
  if (x != nullptr && x->data != nullptr) x->setAllValues(value);
}

// dense column-major copy of a one-based CSR3 matrix of the same shape
void copyToDense(const MBM_SparseMat_CSR3& A, MBM_GeneralDenseMatrix& D) {
  if (D.data == nullptr || D.numRows != A.numRows || D.numCols != A.numCols) return;
  const std::size_t rows = D.numRows;
  std::fill(D.data, D.data + rows * D.numCols, 0.0);
  // Both index arrays are one-based. With rowStart = 1, 3 the first row takes p = 0 and 1, and a
  // columnIndex of 2 is stored at offset i + 1 * rows.
  for (unsigned i = 0; i < A.numRows; ++i)
    for (int p = A.rowStart[i] - 1; p < A.rowStart[i + 1] - 1; ++p)
      D.data[i + static_cast<std::size_t>(A.columnIndex[p] - 1) * rows] = A.values[p];
}

}  // namespace

SOL_StaticEquilibriumSolver_Newton::SOL_StaticEquilibriumSolver_Newton(
    MBS_Model* model, IO_DataModelBlock* solverBlock, IO_OutputManager* outputManager)
    : SOL_StaticEquilibriumSolver(model, outputManager),
      globalMatrix(nullptr),
      jacobian(nullptr),
      denseJacobian(nullptr),
      rhs(nullptr),
      correction(nullptr),
      savedQ(nullptr),
      savedLambda(nullptr),
      svdSystem(nullptr),
      sparseSolver(nullptr),
      globalNorm(1.0),
      previousGlobalNorm(1.0),
      forceNorm(1.0),
      previousForceNorm(1.0),
      constraintNorm(1.0),
      previousConstraintNorm(1.0),
      residualTermScale(0.0),
      stepFactor(1.0),
      newtonParameter(nullptr),
      work(model) {
  newtonParameter = new SOL_StaticEquilibriumSolverNewtonParameter(solverBlock);
  // Input errors found by the block's reader are taken over here, so they end up in this solver's
  // errorText and initialize refuses to run.
  newtonParameter->errorText += solverBlock->errorString;
  if (!newtonParameter->errorText.empty()) writeSolverError(newtonParameter->errorText);
  parameter = newtonParameter;

  // J = [[d(C_q^T lambda)/dq + K - dQ/dq, C_q^T], [C_q, 0]]
  std::vector<unsigned> kinds = {MBS_Kind_CqTLe_q, MBS_Kind_InnerCqTLe_q, MBS_Kind_Kq_q,
                                 MBS_Kind_Qe_q,    MBS_Kind_CqT,          MBS_Kind_Cq};
  // Piece k goes to block (rows[k], cols[k]) with the factor scalings[k]. The first four add up in
  // block (0, 0), the applied forces with -1 because R subtracts them; C_q^T goes to (0, 1) and
  // C_q to (1, 0). The four lists must keep the same length and order.
  std::vector<unsigned> rows = {0, 0, 0, 0, 0, 1};
  std::vector<unsigned> cols = {0, 0, 0, 0, 1, 0};
  std::vector<double> scalings = {1.0, 1.0, 1.0, -1.0, 1.0, 1.0};
  globalMatrix = model->createModelRelatedMatrix(2, 2, &kinds, &rows, &cols, &scalings, false);
  if (globalMatrix != nullptr) jacobian = globalMatrix->getPointerToSparseJacobian();
  // A matrix of another size would not fit rhs and correction, so it is treated like a missing
  // one. globalMatrix stays set and is still freed by the destructor.
  if (jacobian != nullptr && (jacobian->numRows != numOfAllDof || jacobian->numCols != numOfAllDof))
    jacobian = nullptr;
  // The early return leaves the vectors and both linear solvers null; solveStaticEquilibrium tests
  // for this before it uses them.
  if (jacobian == nullptr) {
    writeSolverError(
        "ERROR in SOL_StaticEquilibriumSolver_Newton: The system matrix could not be built!");
    return;
  }

  // Just one of the two linear solvers is created, and solveLinearSystem chooses its path by
  // whether svdSystem is null.
  if (newtonParameter->useSVD) {
    denseJacobian = new MBM_GeneralDenseMatrix(jacobian->numRows, jacobian->numCols, 0.0);
    svdSystem = new MBM_UndefinedDenseLinearSystemSVD(numOfAllDof);
  } else {
    // scaling and matching are always on for this solver
    sparseSolver = new SparseSolver(jacobian);
    sparseSolver->enableScalingAndMatching();
  }
  rhs = new MBM_DenseStandAloneVector(numOfAllDof, 0.0);
  correction = new MBM_DenseStandAloneVector(numOfAllDof, 0.0);
  savedQ = new MBM_DenseStandAloneVector(numOfPhysicalDof, 0.0);
  savedLambda = new MBM_DenseStandAloneVector(numOfConstraintDof, 0.0);
}

// The sparse solver goes before globalMatrix, because its clean-up call still passes pointers to
// the arrays of the Jacobian that globalMatrix owns. newtonParameter is not deleted here: it is
// the same object as parameter, which the base class frees.
SOL_StaticEquilibriumSolver_Newton::~SOL_StaticEquilibriumSolver_Newton() {
  delete svdSystem;
  delete sparseSolver;
  delete denseJacobian;
  delete globalMatrix;
  delete rhs;
  delete correction;
  delete savedLambda;
  delete savedQ;
}

bool SOL_StaticEquilibriumSolver_Newton::solveNextStep() {
  // The time grows before the search and stays advanced when the search fails. From startTime 0.0
  // with a step of 0.1, the first call searches at 0.1 and the second at 0.2.
  currentTime += newtonParameter->staticTimeStep;
  const bool found = solveStaticEquilibrium();
  if (found) {
    model->setTimeOfLastSuccessfulStep(currentTime);
    // the loads were evaluated at the pseudo-time
    for (const MBS_Model::RunIn& force : model->getForcesInRunIn(currentTime)) {
      std::ostringstream text;
      // The classic locale keeps the decimal point in the numbers whatever the global locale is.
      text.imbue(std::locale::classic());
      text << "WARNING: The static equilibrium at the pseudo-time <" << currentTime
           << "> holds the load of force <" << force.identifier << "> scaled by its run-in to <"
           << force.value << "> of its full value!";
      if (messageSink != nullptr) messageSink->writeStatusMessage(text.str());
    }
  }
  return found;
}

void SOL_StaticEquilibriumSolver_Newton::updateResidualAndJacobian() {
  if (jacobian == nullptr || rhs == nullptr) return;
  const double t = currentTime;
  MBM_DenseVector* R = forceResidual->wholeVector;
  MBM_DenseVector* C = constraintViolation->wholeVector;
  MBM_DenseVector* W = work.wholeVector;

  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(t, &q, &qd, &qdd,
                                                                         &constraintResidual);
  setAll(C, 0.0);
  model->getAndUpdateConstraints(t, &q, &qd, &qdd, constraintViolation);

  // R = C_q^T lambda - Q_applied + Q_elastic
  setAll(R, 0.0);
  model->getConstraintForces(&lambda, forceResidual);
  const unsigned n = numOfPhysicalDof;
  // At this point R holds C_q^T lambda alone, so its size can be taken directly. Each term is
  // measured before it is summed, since the sum hides it: terms of 1e6 that cancel still leave
  // round-off of about 1e-10.
  residualTermScale = std::max({1.0, maxAbs(q.wholeVector, n), maxAbs(R, n)});
  setAll(W, 0.0);
  model->getExternalForces(t, &q, &qd, &qdd, &work);
  residualTermScale = std::max(residualTermScale, maxAbs(W, n));
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) R->data[i] -= W->data[i];
  // W serves both forces in turn, so the applied forces must already be subtracted from R before
  // it is cleared for the elastic ones.
  setAll(W, 0.0);
  model->getElasticForces(&q, &work);
  residualTermScale = std::max(residualTermScale, maxAbs(W, n));
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) R->data[i] += W->data[i];

  model->updateMatricesForJacobian(t, &q, &qd, &qdd, &lambda);

  // rhs = (-R, -C)
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) rhs->data[i] = -R->data[i];
  for (unsigned j = 0; j < numOfConstraintDof; ++j) rhs->data[numOfPhysicalDof + j] = -C->data[j];

  // jacobian was fetched once in the constructor and is refilled by this call, so the dense copy
  // has to be taken afterwards.
  globalMatrix->update();
  if (denseJacobian != nullptr) copyToDense(*jacobian, *denseJacobian);

  forceNorm = norm(R);
  constraintNorm = norm(C);
  // Since rhs stacks -R and -C, this is the root of the sum of both squared norms: 3 and 4 give 5.
  globalNorm = norm(rhs);
}

bool SOL_StaticEquilibriumSolver_Newton::solveLinearSystem() {
  setAll(correction, 0.0);
  if (svdSystem != nullptr) {
    svdSystem->setMatrix(static_cast<int>(denseJacobian->numRows), denseJacobian->numCols,
                         denseJacobian->data);
    if (!svdSystem->solve(rhs, correction)) {
      writeSolverError(
          "ERROR in SOL_StaticEquilibriumSolver_Newton: Solve system with SVD not successful!");
      return false;
    }
    return true;
  }
  sparseSolver->setMatrixValues(jacobian);
  // The solver copies rhs into its own vector and getSolution copies the result back, so rhs stays
  // unchanged and correction remains zero when the solve fails.
  sparseSolver->setRightHandSide(rhs);
  if (!sparseSolver->factorizeAndSolve()) {
    writeSolverError(
        "ERROR in SOL_StaticEquilibriumSolver_Newton: Solve system with SparseSolver not "
        "successful!");
    return false;
  }
  sparseSolver->getSolution(correction);
  return true;
}

// Works in two stages. The scale of the second test is never below that of the first, so the
// reaction terms are computed only when the first test reports a rise.
bool SOL_StaticEquilibriumSolver_Newton::residualRose() const {
  if (!sol::roseAboveRoundOff(globalNorm, previousGlobalNorm, residualTermScale, numOfAllDof))
    return false;
  // the reactions' terms, from the C_q^T block of the Jacobian at this q, only for a rise the
  // summed terms call one: where reactions balance, R is round-off of them
  const double reactions =
      lambda.wholeVector != nullptr
          ? sol::reactionTermScale(jacobian, numOfPhysicalDof, lambda.wholeVector->data,
                                   numOfConstraintDof)
          : 0.0;
  return sol::roseAboveRoundOff(globalNorm, previousGlobalNorm,
                                std::max(residualTermScale, reactions), numOfAllDof);
}

// Returns true only when both norms are within their own tolerances; a start state that meets them
// returns without a step. A failed linear solve or a residual that is not finite leaves an error
// text. Reaching the iteration limit, or a search that changed nothing, returns false without one,
// and q and lambda keep the last trial.
bool SOL_StaticEquilibriumSolver_Newton::solveStaticEquilibrium() {
  if (jacobian == nullptr || rhs == nullptr) return false;
  const SOL_StaticEquilibriumSolverNewtonParameter& p = *newtonParameter;
  double* qv = q.wholeVector != nullptr ? q.wholeVector->data : nullptr;
  double* lv = lambda.wholeVector != nullptr ? lambda.wholeVector->data : nullptr;

  updateResidualAndJacobian();
  previousGlobalNorm = globalNorm;
  previousForceNorm = forceNorm;
  previousConstraintNorm = constraintNorm;
  uint32_t iterations = 0;
  uint32_t reductionCount = 1;
  // no step from an infinite or NaN residual can reach an equilibrium
  const char* notFinite = "ERROR in SOL_StaticEquilibriumSolver_Newton: Residual is not finite!";
  if (!std::isfinite(globalNorm)) {
    writeSolverError(notFinite);
    return false;
  }

  while (true) {
    if (forceNorm <= p.epsForNormOfForceResiduum &&
        constraintNorm <= p.epsForNormOfConstraintResiduum)
      return true;

    if (!solveLinearSystem()) return false;
    // The saved state is the base of all trials of this iteration and also the reference for the
    // no-change test after the search.
    for (unsigned i = 0; i < numOfPhysicalDof; ++i) savedQ->data[i] = qv[i];
    for (unsigned j = 0; j < numOfConstraintDof; ++j) savedLambda->data[j] = lv[j];
    ++iterations;
    stepFactor = 1.0;

    // step-size search: trial k applies 2^(1-k) of the correction from the saved state
    while (true) {
      // reductionCount is the number of the trial about to run. From the second trial on, the
      // previous step must be undone first, or the trials would add up to 1 + 0.5 + 0.25 of the
      // correction.
      if (reductionCount >= 2) {
        for (unsigned i = 0; i < numOfPhysicalDof; ++i) qv[i] = savedQ->data[i];
        for (unsigned j = 0; j < numOfConstraintDof; ++j) lv[j] = savedLambda->data[j];
      }
      for (unsigned i = 0; i < numOfPhysicalDof; ++i) qv[i] += stepFactor * correction->data[i];
      for (unsigned j = 0; j < numOfConstraintDof; ++j)
        lv[j] += stepFactor * correction->data[numOfPhysicalDof + j];
      updateResidualAndJacobian();
      // Halved before the exits below, so the logged step is half the factor last applied: an
      // accepted full step is logged as 0.5.
      stepFactor *= 0.5;
      ++reductionCount;
      // After trial k the counter is k + 1, so a limit of 100 ends the search after trial 100.
      // That trial is kept without the test for a rise; with a limit of 1 this holds for every
      // full step.
      if (reductionCount > p.maxNumberOfStepSizeReductions) {
        if (messageSink != nullptr)
          messageSink->writeStatusMessage(
              "WARNING: Maximal number of step size reduction iteration reached!");
        break;
      }
      // a rise within round-off of the residual's terms is no rise; a residual that is not
      // finite is one
      if (std::isfinite(globalNorm) && !residualRose()) break;
      // the factor has underflowed: no further trial differs from the saved state
      if (stepFactor == 0.0) break;
    }

    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << std::scientific << std::setprecision(6) << "err global: " << globalNorm
         << "   err states:" << forceNorm << "   err constr: " << constraintNorm
         << "   step: " << stepFactor;
    if (messageSink != nullptr) messageSink->writeStatusMessage(line.str());

    if (!std::isfinite(globalNorm)) {
      writeSolverError(notFinite);
      return false;
    }
    if (iterations >= p.maxNumberOfIterations) return false;
    // a search that left q and lambda as they were would be repeated by every further iteration
    if (sameBits(qv, savedQ->data, numOfPhysicalDof) &&
        sameBits(lv, savedLambda->data, numOfConstraintDof))
      return false;
    stepFactor = 1.0;
    // The residual just reached becomes the reference for the next iteration, and the counter
    // returns to 1 so that its first trial skips the restore.
    previousGlobalNorm = globalNorm;
    previousForceNorm = forceNorm;
    previousConstraintNorm = constraintNorm;
    reductionCount = 1;
  }
}
