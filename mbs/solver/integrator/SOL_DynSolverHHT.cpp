#include "SOL_DynSolverHHT.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <locale>

#include "IO_DataModelBlock.h"
#include "IO_StatusOutput.h"
#include "IO_TextFunctions.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_Model.h"
#include "MathShimSparse.h"
#include "SOL_DebugFileHHT_LevelX.h"
#include "SOL_DebugManagerHHT.h"
#include "SOL_DynSolverHHTParameter.h"
#include "SOL_InitialConditionManager.h"
#include "SOL_RoundOff.h"
#include "SOL_SimTimeManagerHHT.h"
#include "SparseSolver.h"

namespace {

// the kinds of the global matrix with their cells (block 0: physical dof, 1: constraint dof)
struct KindEntry {
  unsigned kind;
  unsigned row;
  unsigned col;
};
const KindEntry kindTable[12] = {
    {MBS_Kind_MassMatrix, 0, 0}, {MBS_Kind_MQdd_q, 0, 0}, {MBS_Kind_InnerCqTLe_q, 0, 0},
    {MBS_Kind_CqTLe_q, 0, 0},    {MBS_Kind_Kq_q, 0, 0},   {MBS_Kind_Qe_q, 0, 0},
    {MBS_Kind_Qvv_q, 0, 0},      {MBS_Kind_Dqd_qd, 0, 0}, {MBS_Kind_Qe_qd, 0, 0},
    {MBS_Kind_Qvv_qd, 0, 0},     {MBS_Kind_CqT, 0, 1},    {MBS_Kind_Cq, 1, 0}};

void setAll(MBS_ModelPhysicalDofVector& v, double value) { v.wholeVector->setAllValues(value); }

void setAll(MBS_ModelConstraintDofVector& v, double value) {
  if (v.wholeVector != nullptr) v.wholeVector->setAllValues(value);
}

double norm(const MBM_DenseVector* x) {
  return x != nullptr ? MBM_DenseVector::euclideanNorm(x, nullptr) : 0.0;
}

// the value text of a key, for messages
std::string valueText(const IO_DataModelBlock* block, const std::string& key) {
  for (size_t i = 0; i < block->keys.size() && i < block->values.size(); ++i)
    if (block->keys[i] == key) return block->values[i];
  return "";
}

}  // namespace

SOL_DynSolverHHT::SOL_DynSolverHHT(MBS_Model* model, IO_DataModelBlock* solverBlock,
                                   IO_OutputManager* outputManager, IO_DataModelBlock* debugBlock)
    : SOL_DynSolver(model, outputManager),
      e1(model),
      e2(model),
      failureReason(0),
      globalMatrix(nullptr),
      sparseJacobian(nullptr),
      scalingValues(12, 1.0),
      rhs(numOfAllDof, 0.0),
      solution(numOfAllDof, 0.0),
      sparseSolver(nullptr),
      needNewFactorization(true),
      stepsSinceForcedFactorization(0),
      numFactorizations(0),
      numReuseCorrections(0),
      iterationsThisStep(0),
      halfHSquared(0.0),
      gammaH(0.0),
      e1Norm(0.0),
      e2Norm(0.0),
      e1TermScale(0.0),
      e2TermScale(0.0),
      forceVector(model),
      scratch(model),
      constraintJacobian(nullptr),
      constraintJacobianSparse(nullptr),
      velocityResidual({}, wholeCount(lambda.wholeVector)),
      velocityResidualPrev({}, {}),
      alternatingBias({}, {}),
      constraintTimeDerivative(model),
      constraintProduct({}, {}),
      constraintCorrection({}, {}, {}),
      startVelocities(&qdPrev),
      qdStart({}, {}, {}),
      lastStep(0.0),
      accelerationChange({}, {}, {}),
      zPrev(wholeCount(q.wholeVector), {}, {}),
      z(model),
      qddHat(wholeCount(q.wholeVector), {}, {}),
      historyCount(0),
      historyTimes(historySize, 0.0),
      zHistory(historySize),
      bHistory(historySize),
      historyBase(0),
      stepRatio(0.0),
      errorDenominator(0.0),
      localError(0.0),
      errorWeights(wholeCount(q.wholeVector), {}, {}),
      correctionNorm(0.0),
      correctionNormPrev(0.0),
      qddSaved({}, {}, {}),
      e1NormSaved(0.0),
      lambdaSaved({}, {}),
      e2NormSaved(0.0),
      correctionNormSaved(0.0),
      correctionNormPrevSaved(0.0),
      timeManagerHHT(nullptr),
      hhtParameter(nullptr),
      debugManager(nullptr),
      improvedAccuracyCounter(0),
      consecutiveFailures(0),
      betaGammaH3(0.0),
      omegaStar(3 * static_cast<std::size_t>(numOfBodies), 0.0),
      velocityJacobiansBehind(false),
      forceTermScale(0.0) {
  newtonLog.imbue(std::locale::classic());
  for (MBS_ModelPhysicalDofVector* v : {&e1, &forceVector, &scratch, &zPrev, &z, &qddHat})
    setAll(*v, 0.0);
  setAll(errorWeights, 1.0);
  setAll(e2, 0.0);
  setAll(velocityResidual, 0.0);
  setAll(constraintTimeDerivative, 0.0);
  // the modified update reads b of slot 0 before the first accepted state
  bHistory[0].assign(3 * static_cast<std::size_t>(numOfBodies), 0.0);

  // parameters; every reading error of the block reaches errorText and the banner
  hhtParameter = new SOL_DynSolverHHTParameter(solverBlock);
  SOL_DynSolverHHTParameter& p = *hhtParameter;
  p.errorText += solverBlock->errorString;
  // alpha outside [-1/3, 0] breaks the error control (6 alpha + 6 = 0 at -1, a zero error
  // denominator at about -0.79 and 0.28)
  if (!std::isnan(p.alpha) && !(p.alpha >= -1.0 / 3.0 && p.alpha <= 0.0))
    p.errorText += "ERROR: In definition of key <Alpha>: \nValue <" +
                   valueText(solverBlock, "Alpha") +
                   "> is outside the valid range [-1/3, 0]! Please check your input file!\n";
  if (!p.errorText.empty()) writeSolverError(p.errorText);
  parameter = hhtParameter;

  // errorDenominator = tol^2 nPhys / (beta - 1/(6 alpha + 6))^2
  const double c = p.beta - 1.0 / (6.0 * p.alpha + 6.0);
  errorDenominator = p.globalErrorTolerance * p.globalErrorTolerance * numOfPhysicalDof / (c * c);

  timeManagerHHT = new SOL_SimTimeManagerHHT(hhtParameter);
  timeManager = timeManagerHHT;
  timeManagerHHT->splitLastTwoSteps = p.alpha > weakDampingAlpha;
  debugManager = new SOL_DebugManagerHHT(debugBlock, model, this, outputManager);
  for (unsigned b = 0; b < numOfBodies; ++b)
    eulerParameterVelocityJacobians.push_back(new MBM_GeneralDenseMatrix(4, 4, 0.0));
  // -1 for a body without Euler parameters
  for (unsigned b = 0; b < numOfBodies; ++b) {
    const bool hasEulerParameters =
        b < q.rotationalViews.size() && q.rotationalViews[b] != nullptr && q.wholeVector != nullptr;
    eulerParameterOffsets.push_back(
        hasEulerParameters
            ? static_cast<std::ptrdiff_t>(q.rotationalViews[b]->data - q.wholeVector->data)
            : -1);
  }
  makeBlocks();
}

void SOL_DynSolverHHT::makeWhole(MBS_ModelPhysicalDofVector& v) {
  if (!v.bodyViews.empty()) return;
  unsigned n = q.wholeVector->size;
  v.adaptStructureToModel(1, 0, 0, &n, nullptr, nullptr);
  setAll(v, 0.0);
}

void SOL_DynSolverHHT::makeWhole(MBS_ModelConstraintDofVector& v) {
  if (v.wholeVector != nullptr || lambda.wholeVector == nullptr) return;
  unsigned m = lambda.wholeVector->size;
  v.adaptStructureToModel(0, 1, nullptr, &m);
  setAll(v, 0.0);
}

void SOL_DynSolverHHT::makeBlocks() {
  // about 2 KB of each vector per block
  constexpr unsigned blockEntries = 256;
  eulerBodies.clear();
  for (unsigned b = 0; b < eulerParameterOffsets.size(); ++b)
    if (eulerParameterOffsets[b] >= 0) eulerBodies.push_back(b);
  std::stable_sort(eulerBodies.begin(), eulerBodies.end(), [this](unsigned a, unsigned b) {
    return eulerParameterOffsets[a] < eulerParameterOffsets[b];
  });
  blockEnds.clear();
  blockBodyEnds.clear();
  const unsigned n = numOfPhysicalDof;
  unsigned begin = 0;
  for (unsigned j = 0; j < eulerBodies.size(); ++j) {
    const unsigned end = static_cast<unsigned>(eulerParameterOffsets[eulerBodies[j]]) + 4;
    // a set beyond the vector, or overlapping the next one, keeps all in one block
    if (end > n || (j + 1 < eulerBodies.size() &&
                    eulerParameterOffsets[eulerBodies[j + 1]] < static_cast<std::ptrdiff_t>(end))) {
      blockEnds.clear();
      blockBodyEnds.clear();
      begin = 0;
      break;
    }
    if (end - begin >= blockEntries && end < n) {
      blockEnds.push_back(end);
      blockBodyEnds.push_back(j + 1);
      begin = end;
    }
  }
  if (begin < n || blockEnds.empty()) {
    blockEnds.push_back(n);
    blockBodyEnds.push_back(static_cast<unsigned>(eulerBodies.size()));
  }
}

// C_q, made before the initial conditions, which use it too
void SOL_DynSolverHHT::createConstraintJacobian() {
  if (numOfConstraintDof == 0) return;
  std::vector<unsigned> cqKinds = {MBS_Kind_Cq}, zero = {0};
  std::vector<double> one = {1.0};
  constraintJacobian = model->createModelRelatedMatrix(1, 1, &cqKinds, &zero, &zero, &one, false);
  if (constraintJacobian != nullptr)
    constraintJacobianSparse = constraintJacobian->getPointerToSparseJacobian();
}

// The global matrix and the sparse solver, made once the initial state is found: the initial
// conditions' own matrices are gone by then, and their memory is reused.
void SOL_DynSolverHHT::createGlobalMatrices() {
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  // global matrix: kinds, cells and their scaling at creation
  const double s = 1.0 / (1.0 + p.alpha);
  const double creationScaling[12] = {s, 1.0, 1.0, 1.0, 1.0, -1.0, -1.0, 1.0, -1.0, -1.0, 1.0, 1.0};
  std::vector<unsigned> kinds, rowBlocks, colBlocks;
  for (unsigned i = 0; i < 12; ++i) {
    kinds.push_back(kindTable[i].kind);
    rowBlocks.push_back(kindTable[i].row);
    colBlocks.push_back(kindTable[i].col);
    scalingValues[i] = creationScaling[i];
  }
  globalMatrix = model->createModelRelatedMatrix(2, 2, &kinds, &rowBlocks, &colBlocks,
                                                 &scalingValues, p.modifyNewmark);
  if (globalMatrix != nullptr) sparseJacobian = globalMatrix->getPointerToSparseJacobian();
  if (sparseJacobian == nullptr)
    writeSolverError("ERROR: The global model matrix could not be created!\n");

  if (sparseJacobian != nullptr) {
    sparseSolver = new SparseSolver(sparseJacobian);
    if (p.usePardisoScalingAndMatching) sparseSolver->enableScalingAndMatching();
    // the Newton iteration stops at a relative accuracy of tolerance x factor; its
    // corrections are refined to a thousandth of that
    sparseSolver->setRequiredBackwardError(1e-3 * p.globalErrorTolerance * p.newtonToleranceFactor);
  }
}

SOL_DynSolverHHT::~SOL_DynSolverHHT() {
  const uint64_t updates = static_cast<uint64_t>(numReuseCorrections) + numFactorizations;
  if (messageSink != nullptr)
    messageSink->writeStatusMessage(
        "\n*************************************\n"
        "Summary of computation \n"
        "*************************************\n"
        "Total number of corrector updates   = " +
        std::to_string(updates) + factorEntriesLine());
  delete debugManager;
  delete sparseSolver;
  for (MBM_GeneralDenseMatrix* m : eulerParameterVelocityJacobians) delete m;
  delete globalMatrix;
  delete constraintJacobian;
}

std::string SOL_DynSolverHHT::factorEntriesLine() const {
  if (sparseSolver == nullptr || numFactorizations == 0 || sparseSolver->iparm[17] < 0) return "";
  return "\nEntries in the factors L+U         = " + std::to_string(sparseSolver->iparm[17]);
}

bool SOL_DynSolverHHT::initialize() {
  // a solver with a faulty set-up or an earlier fatal error is not run
  if (!errorText.empty()) return false;
  SOL_DynSolver::initialize();
  failureReason = 0;
  newtonLog.str("");
  stepsSinceForcedFactorization = 0;
  needNewFactorization = true;
  if (constraintJacobian == nullptr) createConstraintJacobian();
  {
    SOL_InitialConditionManager initialConditions(model, messageSink, constraintJacobian);
    if (!initialConditions.errorText.empty()) {
      errorText += initialConditions.errorText;
      if (messageSink != nullptr) messageSink->writeStatusMessage(initialConditions.errorText);
      return false;
    }
    if (!initialConditions.computeInitialState(&q, &qd, &qdd, &lambda)) {
      errorText += initialConditions.errorText;
      return false;
    }
    if (messageSink != nullptr)
      messageSink->writeStatusMessage("Finished computation of initial state.");
  }
  if (globalMatrix == nullptr) {
    createGlobalMatrices();
    if (sparseSolver == nullptr) return false;
  }
  // the initial accelerations are both the Newmark and the true ones
  qPrev = q;
  zPrev = qdd;
  z = qdd;
  historyCount = 0;
  computeForceVector();
  acceptStep();
  // projected initial velocities carry no bias
  setAll(velocityResidual, 0.0);
  setAll(velocityResidualPrev, 0.0);
  lastStep = 0.0;

  std::string title = "Additional corrector information";
  for (size_t i = 0; i < debugManager->files.size(); ++i)
    debugManager->files[i]->writeHeader(i == 0 ? &title : nullptr);
  return true;
}

bool SOL_DynSolverHHT::solveNextStep() {
  // the global matrix and its solver come with a successful initialize
  if (errorText.empty() && sparseSolver == nullptr)
    errorText = "ERROR: The HHT solver steps only after a successful initialization!\n";
  if (!errorText.empty()) return true;
  SOL_DynSolverHHTParameter& p = *hhtParameter;
  const unsigned maxOuter = p.maxNumberOfInnerIterations[0];
  const unsigned maxReuse = p.maxNumberOfInnerIterations[1];

  // step proposal: half the previous attempt after a failure
  const double tBefore = timeManagerHHT->t;
  timeManagerHHT->advance(failureReason != 0 ? 0.5 * timeManagerHHT->h : -1.0);
  failureReason = 0;
  newtonLog.str("");
  const double t = timeManagerHHT->t;
  const double h = timeManagerHHT->h;
  // a step below half an ulp of the time would repeat at the same time forever
  if (t == tBefore) {
    timeManagerHHT->endReached = false;
    errorText += "ERROR: Step size <" + double2String(h) + "> does not advance the time <" +
                 double2String(t) + ">! \nDesired simulation end time is not reached.";
    return true;
  }

  // predictor: the Newmark history for this step size
  computeStartVelocities();
  predictAndEvaluate();
  iterationsThisStep = 0;
  const double r1 = e1Norm;
  const double r2 = e2Norm;

  bool converged = false;
  for (unsigned outer = 0;; ++outer) {
    // corrections with the factorisation of an earlier iteration or step
    if (sparseSolver->isFactorizationAvailable() && maxReuse > 0 &&
        (outer > 0 || !needNewFactorization)) {
      unsigned k = 0;
      while (true) {
        ++k;
        ++numReuseCorrections;
        ++iterationsThisStep;
        buildRightHandSide();
        // a failed solve gives no usable correction: on to a fresh factorisation
        if (!sparseSolver->solve(&rhs, &solution)) break;
        // the iterate is restored only after a correction from the second one on
        correctAndEvaluate(iterationsThisStep >= 2);
        if (iterationsThisStep < 2) {
          if (k < maxReuse) continue;
          break;
        }
        if (isConverged(true)) {
          converged = true;
          break;
        }
        if (residualRose(e1NormSaved, e2NormSaved)) {
          restoreIterate();
          computeResidual();
          break;
        }
        if (k >= maxReuse) break;
      }
      newtonLog << k << "xFBS  ";
      if (converged) break;
    }

    // correction with a fresh factorisation
    newtonLog << "LU+FBS ";
    ++numFactorizations;
    ++iterationsThisStep;
    computeScalingValues();
    globalMatrix->setScalingValues(&scalingValues);
    if (p.modifyNewmark && velocityJacobiansBehind) updateEulerParameterVelocityJacobians();
    globalMatrix->updateWithJacobian(model, t, &q, &qd, &z, &lambda, p.modifyNewmark,
                                     eulerParameterVelocityJacobians.data());
    buildRightHandSide();
    sparseSolver->setMatrixValues(sparseJacobian);
    if (!sparseSolver->factorizeAndSolve(&rhs, &solution)) {
      failureReason = 3;
      break;
    }
    correctAndEvaluate(false);
    if (residualRose(r1, r2)) {
      failureReason = 4;
      break;
    }
    if (iterationsThisStep >= 2 && isConverged(false)) {
      converged = true;
      break;
    }
    if (outer + 1 >= maxOuter) {
      failureReason = 1;
      break;
    }
  }

  // local error: h^4 sum((qdd - qddHat)_i / w_i)^2 / errorDenominator, over the directions the
  // constraints leave free
  if (converged) {
    makeWhole(accelerationChange);
    math.vecVecSub(&qdd, &qddHat, &accelerationChange);
    removeConstraintDirections();
    const double* dq = accelerationChange.wholeVector->data;
    const double* w = errorWeights.wholeVector->data;
    double sum = 0.0;
    for (unsigned i = 0; i < numOfPhysicalDof; ++i) sum += (dq[i] / w[i]) * (dq[i] / w[i]);
    localError = h * h * h * h * sum / errorDenominator;
    timeManagerHHT->errorEstimate = localError;
    if (!(localError <= 1.0)) failureReason = 2;
  }

  needNewFactorization = (failureReason != 0);
  bool switchCondition = false;
  if (failureReason == 1 || failureReason == 4) {
    if (consecutiveFailures < std::numeric_limits<uint16_t>::max()) ++consecutiveFailures;
    switchCondition = consecutiveFailures >= 5;
  } else {
    consecutiveFailures = 0;
  }
  if (!p.usePardisoScalingAndMatching) switchAccuracy(switchCondition, t);

  if (debugManager->isInDebugTimeWindow(t)) writeDebugRows(t, h);

  if (failureReason != 0) {
    rejectStep();
    timeManagerHHT->stepBack();
  } else {
    acceptStep();
    recordVelocityResidual();
    lastStep = h;
  }
  startVelocities = &qdPrev;

  if (timeManagerHHT->endReached && failureReason == 0) {
    timeManagerHHT->tStart = t;
    return true;
  }
  // below the smallest step, or a failed attempt at it (the landing rule may hold h there)
  if (!(h >= p.solverMinTimeStep) || (failureReason != 0 && h <= p.solverMinTimeStep)) {
    errorText +=
        "ERROR: Size is smaller than the user-prescribed minimum step size! \n"
        "Desired simulation end time is not reached.";
    return true;
  }
  return false;
}

void SOL_DynSolverHHT::acceptStep() {
  // the copies of the base's acceptStep, zPrev = z, qdd = z, the history
  // and the error weights max(w_i, |q_i|), block by block
  const unsigned slot = nextHistorySlot(timeManagerHHT->t);
  const double* x = q.wholeVector->data;
  const double* xd = qd.wholeVector->data;
  const double* zv = z.wholeVector->data;
  double* a = qdd.wholeVector->data;
  double* xPrev = qPrev.wholeVector->data;
  double* xdPrev = qdPrev.wholeVector->data;
  double* zn = zPrev.wholeVector->data;
  double* zh = zHistory[slot].data();
  double* w = errorWeights.wholeVector->data;
  unsigned begin = 0, body = 0;
  for (std::size_t k = 0; k < blockEnds.size(); ++k) {
    const unsigned end = blockEnds[k];
    std::copy(x + begin, x + end, xPrev + begin);
    std::copy(xd + begin, xd + end, xdPrev + begin);
    std::copy(zv + begin, zv + end, zn + begin);
    std::copy(zv + begin, zv + end, a + begin);
    std::copy(zv + begin, zv + end, zh + begin);
    for (unsigned i = begin; i < end; ++i) w[i] = std::max(w[i], std::fabs(x[i]));
    for (; body < blockBodyEnds[k]; ++body) recordEulerHistory(slot, eulerBodies[body]);
    begin = end;
  }
  lambdaPrev = lambda;
  model->setTimeOfLastSuccessfulStep(getCurrentTime());
  // a negative limit reads as 2^32 - 1 and never forces a refresh
  ++stepsSinceForcedFactorization;
  if (stepsSinceForcedFactorization >=
      static_cast<uint32_t>(hhtParameter->maxNumOfTimeStepsUsingSameFactorizedJacobian)) {
    needNewFactorization = true;
    stepsSinceForcedFactorization = 0;
  }
}

void SOL_DynSolverHHT::rejectStep() {
  SOL_DynSolver::rejectStep();
  qdd = zPrev;
}

void SOL_DynSolverHHT::removeConstraintDirections() {
  if (numOfConstraintDof == 0 || !sparseSolver->isFactorizationAvailable()) return;
  // With the Newton matrix J = [A, C_q^T; C_q, 0] of the last factorisation,
  // J [w; mu] = [0; C_q d] gives d - w, the part of d that keeps C_q (d - w) = 0; d itself when
  // C_q d = 0. solution serves as [d; 0].
  double* d = accelerationChange.wholeVector->data;
  std::copy(d, d + numOfPhysicalDof, solution.data);
  std::fill(solution.data + numOfPhysicalDof, solution.data + numOfAllDof, 0.0);
  // C_q d from the constraint rows alone
  const int* rowStart = sparseJacobian->rowStart + numOfPhysicalDof;
  mathshim::mkl_dcsrmv('N', static_cast<int>(numOfConstraintDof), static_cast<int>(numOfAllDof),
                       1.0, sparseJacobian->values, sparseJacobian->columnIndex, rowStart,
                       rowStart + 1, solution.data, 0.0, rhs.data + numOfPhysicalDof);
  std::fill(rhs.data, rhs.data + numOfPhysicalDof, 0.0);
  // a failed solve leaves the whole change in the estimate
  if (!sparseSolver->solve(&rhs, &solution)) return;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i)
    if (!std::isfinite(solution.data[i])) return;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) d[i] -= solution.data[i];
}

void SOL_DynSolverHHT::recordVelocityResidual() {
  if (constraintJacobianSparse == nullptr || velocityResidual.wholeVector == nullptr) return;
  // the residual the accepted step started from
  if (hhtParameter->alpha > weakDampingAlpha) {
    makeWhole(velocityResidualPrev);
    makeWhole(alternatingBias);
    velocityResidualPrev = alternatingBias;
  }
  // the model holds the accepted iterate: its last evaluation was at it
  constraintJacobian->update();
  constraintJacobianSparse->multiplyDenseVector(qd.wholeVector, velocityResidual.wholeVector);
  setAll(constraintTimeDerivative, 0.0);
  model->get_C_t(timeManagerHHT->t, &q, &qd, nullptr, &constraintTimeDerivative);
  double* v = velocityResidual.wholeVector->data;
  const double* ct = constraintTimeDerivative.wholeVector->data;
  for (unsigned j = 0; j < numOfConstraintDof; ++j) v[j] += ct[j];
}

void SOL_DynSolverHHT::computeStartVelocities() {
  startVelocities = &qdPrev;
  if (constraintJacobianSparse == nullptr || velocityResidual.wholeVector == nullptr) return;
  const bool weak = hhtParameter->alpha > weakDampingAlpha;
  // without a correction the attempt starts from the accepted residual
  if (weak) {
    makeWhole(alternatingBias);
    alternatingBias = velocityResidual;
  }
  const double h = timeManagerHHT->h;
  if (lastStep <= 0.0 || !sparseSolver->isFactorizationAvailable()) return;
  const double r = std::min(h / lastStep, maxBiasGrowth);
  const double keep = r * r;
  if (weak) {
    removeAlternatingBias(keep);
    return;
  }
  // a change of a few per mille, as the step-size control makes, leaves no transient to speak of
  if (std::fabs(1.0 - keep) < 0.01) return;
  if (!solveConstraintCorrection(velocityResidual.wholeVector->data)) return;
  makeWhole(qdStart);
  const double* w = constraintCorrection.wholeVector->data;
  const double* x = qdPrev.wholeVector->data;
  double* y = qdStart.wholeVector->data;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) y[i] = x[i] - (1.0 - keep) * w[i];
  startVelocities = &qdStart;
}

bool SOL_DynSolverHHT::solveConstraintCorrection(const double* v) {
  // w with C_q w = v, J [w; mu] = [0; v], J = [A, C_q^T; C_q, 0] the last factorised Newton
  // matrix; a reused factorisation is of an earlier state, whose C_q leaves part of v, so a
  // second solve takes up what C_q of the accepted state (constraintJacobian holds it) finds
  // left of v
  makeWhole(constraintCorrection);
  makeWhole(constraintProduct);
  double* w = constraintCorrection.wholeVector->data;
  std::fill(w, w + numOfPhysicalDof, 0.0);
  for (int pass = 0; pass < 2; ++pass) {
    const double* r = v;
    if (pass > 0) {
      constraintJacobianSparse->multiplyDenseVector(constraintCorrection.wholeVector,
                                                    constraintProduct.wholeVector);
      double* rest = constraintProduct.wholeVector->data;
      for (unsigned j = 0; j < numOfConstraintDof; ++j) rest[j] = v[j] - rest[j];
      r = rest;
    }
    std::fill(rhs.data, rhs.data + numOfPhysicalDof, 0.0);
    std::copy(r, r + numOfConstraintDof, rhs.data + numOfPhysicalDof);
    if (!sparseSolver->solve(&rhs, &solution)) return false;
    for (unsigned i = 0; i < numOfPhysicalDof; ++i)
      if (!std::isfinite(solution.data[i])) return false;
    for (unsigned i = 0; i < numOfPhysicalDof; ++i) w[i] += solution.data[i];
  }
  return true;
}

void SOL_DynSolverHHT::removeAlternatingBias(double keep) {
  // A step of size h_n from the start residual s_n ends at c_n = -s_n + g h_n^2 (g from the
  // curvature of the constraints, slowly varying), for steps of any sizes. The part that does
  // not alternate, (c_n + s_n) / 2 = g h_n^2 / 2, is the fixed point for h_n; a step of size h
  // starts from keep = (h / h_n)^2 times it.
  makeWhole(velocityResidualPrev);
  makeWhole(alternatingBias);
  const double* c = velocityResidual.wholeVector->data;
  const double* s = velocityResidualPrev.wholeVector->data;
  double* target = alternatingBias.wholeVector->data;
  // c - target, the residual to take out (constraintTimeDerivative is free until the next
  // accepted state)
  double* remove = constraintTimeDerivative.wholeVector->data;
  for (unsigned j = 0; j < numOfConstraintDof; ++j) {
    const double steady = 0.5 * keep * (c[j] + s[j]);
    remove[j] = c[j] - steady;
  }
  if (!solveConstraintCorrection(remove)) return;
  for (unsigned j = 0; j < numOfConstraintDof; ++j) target[j] = c[j] - remove[j];
  makeWhole(qdStart);
  const double* w = constraintCorrection.wholeVector->data;
  const double* x = qdPrev.wholeVector->data;
  double* y = qdStart.wholeVector->data;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) y[i] = x[i] - w[i];
  startVelocities = &qdStart;
}

void SOL_DynSolverHHT::recordHistory(double t) {
  const unsigned k = nextHistorySlot(t);
  std::copy(zPrev.wholeVector->data, zPrev.wholeVector->data + numOfPhysicalDof,
            zHistory[k].begin());
  for (unsigned b = 0; b < numOfBodies; ++b) recordEulerHistory(k, b);
}

unsigned SOL_DynSolverHHT::nextHistorySlot(double t) {
  if (historyCount == historySize) {
    // oldest out: rotate the buffers, no allocation
    std::rotate(historyTimes.begin(), historyTimes.begin() + 1, historyTimes.end());
    std::rotate(zHistory.begin(), zHistory.begin() + 1, zHistory.end());
    std::rotate(bHistory.begin(), bHistory.begin() + 1, bHistory.end());
  } else {
    ++historyCount;
  }
  const unsigned k = historyCount - 1;
  historyTimes[k] = t;
  // a slot's storage is made when it is first filled, and moves with it
  if (zHistory[k].empty()) zHistory[k].assign(numOfPhysicalDof, 0.0);
  if (bHistory[k].empty()) bHistory[k].assign(3 * static_cast<std::size_t>(numOfBodies), 0.0);
  return k;
}

void SOL_DynSolverHHT::recordEulerHistory(unsigned slot, unsigned body) {
  if (body >= eulerParameterOffsets.size() || eulerParameterOffsets[body] < 0) return;
  const std::ptrdiff_t offset = eulerParameterOffsets[body];
  twoGTimes(qPrev.wholeVector->data + offset, zPrev.wholeVector->data + offset,
            bHistory[slot].data() + 3 * static_cast<std::size_t>(body));
}

void SOL_DynSolverHHT::computeAccelerationHistory() {
  chooseHistoryInterval();
  accelerationHistoryEntries(0, numOfPhysicalDof);
}

void SOL_DynSolverHHT::chooseHistoryInterval() {
  const double h = timeManagerHHT->h;
  if (historyCount < 2) {
    historyBase = 0;
    stepRatio = 0.0;
    return;
  }
  // the newest interval [t_m, t_n] of at least h / 2
  const unsigned n = historyCount - 1;
  unsigned m = n - 1;
  while (m > 0 && historyTimes[n] - historyTimes[m] < 0.5 * h) --m;
  historyBase = m;
  stepRatio = h / (historyTimes[n] - historyTimes[m]);
}

void SOL_DynSolverHHT::accelerationHistoryEntries(unsigned begin, unsigned end) {
  const double* zn = zPrev.wholeVector->data;
  double* hat = qddHat.wholeVector->data;
  if (historyCount < 2) {
    // the start: the Newmark accelerations are the true ones
    std::copy(zn + begin, zn + end, hat + begin);
    return;
  }
  // qddHat = z_n + alpha r (z_n - z_m)
  const double ar = hhtParameter->alpha * stepRatio;
  const double* zm = zHistory[historyBase].data();
  for (unsigned i = begin; i < end; ++i) hat[i] = zn[i] + ar * (zn[i] - zm[i]);
}

void SOL_DynSolverHHT::startIterate() { startIterateEntries(0, numOfPhysicalDof); }

void SOL_DynSolverHHT::startIterateEntries(unsigned begin, unsigned end) {
  const double* hat = qddHat.wholeVector->data;
  double* a = qdd.wholeVector->data;
  std::copy(hat + begin, hat + end, a + begin);
  if (historyCount < 2) return;
  // z_n + (1 + alpha) r (z_n - z_m): the Newmark acceleration whose true acceleration is z
  // extrapolated linearly over [t_m, t_n], off the solution by O(h^2) where qddHat is O(h)
  const double* zn = zPrev.wholeVector->data;
  const double* zm = zHistory[historyBase].data();
  for (unsigned i = begin; i < end; ++i) a[i] += stepRatio * (zn[i] - zm[i]);
}

void SOL_DynSolverHHT::updateStatesFromAccelerations() {
  computeNewmarkConstants();
  newmarkUpdate();
  updateEulerParameterVelocityJacobians();
}

void SOL_DynSolverHHT::computeNewmarkConstants() {
  if (!hhtParameter->modifyNewmark) return;
  for (unsigned b = 0; b < numOfBodies; ++b) newmarkConstants(b);
}

void SOL_DynSolverHHT::newmarkConstants(unsigned body) {
  if (body >= eulerParameterOffsets.size() || eulerParameterOffsets[body] < 0) return;
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  const double h = timeManagerHHT->h;
  const double alpha = p.alpha;
  const double gH = p.gamma * h;
  // the body's Euler parameters, at the same place in every physical vector
  const std::ptrdiff_t offset = eulerParameterOffsets[body];
  const double* en = qPrev.wholeVector->data + offset;
  const double* edn = startVelocities->wholeVector->data + offset;
  const double* zn = zPrev.wholeVector->data + offset;
  // b_n = 2 G(p_n) z_p,n; cHat = b_n + alpha r (b_n - b_m), the angular form of qddHat;
  // omega* = 2 G(p_n) pd_n + (1 - gamma) h cHat - alpha gamma h b_n
  double bn[3], v[3];
  twoGTimes(en, zn, bn);
  twoGTimes(en, edn, v);
  const std::size_t k = 3 * static_cast<std::size_t>(body);
  const double* bm = bHistory[historyBase].data() + k;
  double* w = omegaStar.data() + k;
  for (int i = 0; i < 3; ++i) {
    const double cHat = bn[i] + alpha * stepRatio * (bn[i] - bm[i]);
    w[i] = v[i] + (1.0 - p.gamma) * h * cHat - alpha * gH * bn[i];
  }
}

void SOL_DynSolverHHT::setNewmarkFactors() {
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  const double h = timeManagerHHT->h;
  halfHSquared = 0.5 * h * h;
  gammaH = p.gamma * h;
  velocityJacobiansBehind = p.modifyNewmark;
  if (p.modifyNewmark) betaGammaH3 = h * h * p.beta * gammaH;
}

bool SOL_DynSolverHHT::newmarkEntries(unsigned begin, unsigned end) {
  const double beta = hhtParameter->beta;
  const double h = timeManagerHHT->h;
  // q = q_n + h qd_n + h^2/2 ((1 - 2 beta) qddHat + 2 beta qdd)
  // qd = qd_n + h ((1 - gamma) qddHat + gamma qdd)
  const double cq1 = (1.0 - 2.0 * beta) * halfHSquared;
  const double cq2 = 2.0 * beta * halfHSquared;
  const double cd1 = h - gammaH;
  if (!(h != 0.0 && cq1 != 0.0 && cq2 != 0.0 && cd1 != 0.0 && gammaH != 0.0)) return false;
  // the sums in one pass, each entry added up in the same order
  const double* x = qPrev.wholeVector->data;
  const double* xd = startVelocities->wholeVector->data;
  const double* xdd = qddHat.wholeVector->data;
  const double* a = qdd.wholeVector->data;
  double* y = q.wholeVector->data;
  double* yd = qd.wholeVector->data;
  for (unsigned i = begin; i < end; ++i) {
    y[i] = cq2 * a[i] + (cq1 * xdd[i] + (h * xd[i] + x[i]));
    yd[i] = gammaH * a[i] + (cd1 * xdd[i] + xd[i]);
  }
  return true;
}

void SOL_DynSolverHHT::newmarkUpdate() {
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  const double h = timeManagerHHT->h;
  setNewmarkFactors();
  const double cq1 = (1.0 - 2.0 * p.beta) * halfHSquared;
  const double cq2 = 2.0 * p.beta * halfHSquared;
  const double cd1 = h - gammaH;
  if (!newmarkEntries(0, numOfPhysicalDof)) {
    // a zero factor leaves its term out
    q = qPrev;
    math.vecVecSumInPlaceScaling(startVelocities, &q, h, 1.0);
    math.vecVecSumInPlaceScaling(&qddHat, &q, cq1, 1.0);
    math.vecVecSumInPlaceScaling(&qdd, &q, cq2, 1.0);
    qd = *startVelocities;
    math.vecVecSumInPlaceScaling(&qddHat, &qd, cd1, 1.0);
    math.vecVecSumInPlaceScaling(&qdd, &qd, gammaH, 1.0);
  }
  if (!p.modifyNewmark) return;
  for (unsigned b = 0; b < numOfBodies; ++b) updateEulerParameterVelocities(b);
}

void SOL_DynSolverHHT::updateEulerParameterVelocities(unsigned body) {
  if (body >= eulerParameterOffsets.size() || eulerParameterOffsets[body] < 0) return;
  const double alpha = hhtParameter->alpha;
  const std::ptrdiff_t offset = eulerParameterOffsets[body];
  const double* e = q.wholeVector->data + offset;
  const double* zn = zPrev.wholeVector->data + offset;
  const double* edd = qdd.wholeVector->data + offset;
  double* ed = qd.wholeVector->data + offset;
  const double* w = omegaStar.data() + 3 * static_cast<std::size_t>(body);

  // y = pdd + alpha z_p,n; pd = 1/2 G(p)^T omega* + gamma h (I - p p^T) y
  double y[4];
  for (int j = 0; j < 4; ++j) y[j] = edd[j] + alpha * zn[j];
  const double g[3][4] = {
      {-e[1], e[0], -e[3], e[2]}, {-e[2], e[3], e[0], -e[1]}, {-e[3], -e[2], e[1], e[0]}};
  double pTy = 0.0;
  for (int j = 0; j < 4; ++j) pTy += e[j] * y[j];
  for (int j = 0; j < 4; ++j) {
    double gw = 0.0;
    for (int i = 0; i < 3; ++i) gw += g[i][j] * w[i];
    ed[j] = 0.5 * gw + gammaH * (y[j] - e[j] * pTy);
  }
}

void SOL_DynSolverHHT::updateEulerParameterVelocityJacobians() {
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  velocityJacobiansBehind = false;
  if (!p.modifyNewmark) return;
  const double h = timeManagerHHT->h;
  const double alpha = p.alpha;
  const double gH = p.gamma * h;
  const double bgh3 = h * h * p.beta * gH;
  const double halfBetaH2 = 0.5 * p.beta * h * h;
  for (unsigned b = 0; b < numOfBodies; ++b) {
    if (b >= eulerParameterOffsets.size() || eulerParameterOffsets[b] < 0) continue;
    const std::ptrdiff_t offset = eulerParameterOffsets[b];
    const double* e = q.wholeVector->data + offset;
    const double* zn = zPrev.wholeVector->data + offset;
    const double* edd = qdd.wholeVector->data + offset;
    const double* w = omegaStar.data() + 3 * static_cast<std::size_t>(b);
    double y[4];
    for (int j = 0; j < 4; ++j) y[j] = edd[j] + alpha * zn[j];
    double pTy = 0.0;
    for (int j = 0; j < 4; ++j) pTy += e[j] * y[j];
    // d(pd)/d(pdd) = 1/2 beta h^2 Omega(omega*) + gamma h (I - p p^T)
    //                - h^2 beta gamma h ((p^T y) I + p y^T)
    const double omega[4][4] = {{0.0, -w[0], -w[1], -w[2]},
                                {w[0], 0.0, -w[2], w[1]},
                                {w[1], w[2], 0.0, -w[0]},
                                {w[2], -w[1], w[0], 0.0}};
    double* J = eulerParameterVelocityJacobians[b]->data;  // column-major 4 x 4
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double identity = (i == j) ? 1.0 : 0.0;
        J[i + 4 * j] = halfBetaH2 * omega[i][j] + gH * (identity - e[i] * e[j]) -
                       bgh3 * (pTy * identity + e[i] * y[j]);
      }
    }
  }
}

void SOL_DynSolverHHT::twoGTimes(const double* e, const double* x, double* out) {
  // G(p) rows: (-e1, e0, -e3, e2), (-e2, e3, e0, -e1), (-e3, -e2, e1, e0)
  out[0] = 2.0 * (-e[1] * x[0] + e[0] * x[1] - e[3] * x[2] + e[2] * x[3]);
  out[1] = 2.0 * (-e[2] * x[0] + e[3] * x[1] + e[0] * x[2] - e[1] * x[3]);
  out[2] = 2.0 * (-e[3] * x[0] - e[2] * x[1] + e[1] * x[2] + e[0] * x[3]);
}

void SOL_DynSolverHHT::computeForceVector() {
  // F = C_q^T lambda - Q_e - Q_v + Q_k + Q_d
  double scales[2];
  model->getResidualForces(timeManagerHHT->t, &q, &qd, &z, &lambda, &forceVector, nullptr, &scratch,
                           scales);
  forceTermScale = scales[0];
}

void SOL_DynSolverHHT::computeResidual() {
  evaluateResidual(trueAccelerationEntries(0, numOfPhysicalDof, 0.0));
}

double SOL_DynSolverHHT::trueAccelerationEntries(unsigned begin, unsigned end, double qMax) {
  const double alpha = hhtParameter->alpha;
  // z = (qdd + alpha z_n) / (1 + alpha)
  const double* a = qdd.wholeVector->data;
  const double* zn = zPrev.wholeVector->data;
  double* zv = z.wholeVector->data;
  // with the largest |q_i|, for the constraint rows' round-off
  const double* x = q.wholeVector->data;
  for (unsigned i = begin; i < end; ++i) {
    zv[i] = (a[i] + alpha * zn[i]) / (1.0 + alpha);
    qMax = std::max(qMax, std::fabs(x[i]));
  }
  return qMax;
}

void SOL_DynSolverHHT::evaluateResidual(double qMax) {
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(timeManagerHHT->t, &q, &qd,
                                                                         &z, &e2);
  // e1 = M z + F
  double scales[2];
  model->getResidualForces(timeManagerHHT->t, &q, &qd, &z, &lambda, &forceVector, &e1, &scratch,
                           scales);
  forceTermScale = scales[0];
  e1Norm = norm(e1.wholeVector);
  e2Norm = norm(e2.wholeVector);
  e1TermScale = std::max(forceTermScale, scales[1]);
  // constraint rows combine coordinates of q; the Euler rows hold terms of size 1
  e2TermScale = std::max(1.0, qMax);
}

bool SOL_DynSolverHHT::residualRose(double e1Before, double e2Before) const {
  using sol::roseAboveRoundOff;
  if (roseAboveRoundOff(e2Norm, e2Before, e2TermScale, numOfConstraintDof)) return true;
  if (!roseAboveRoundOff(e1Norm, e1Before, e1TermScale, numOfPhysicalDof)) return false;
  // The reactions' terms, from the C_q^T block of the last Newton matrix, only for a rise the
  // summed force terms call one: where they balance (a joint carrying a load) e1 is round-off
  // of them.
  const double reactions =
      lambda.wholeVector != nullptr
          ? sol::reactionTermScale(sparseJacobian, numOfPhysicalDof, lambda.wholeVector->data,
                                   numOfConstraintDof)
          : 0.0;
  return roseAboveRoundOff(e1Norm, e1Before, std::max(e1TermScale, reactions), numOfPhysicalDof);
}

void SOL_DynSolverHHT::applyCorrection() {
  double sum = 0.0;
  correctionEntries(0, numOfPhysicalDof, false, sum);
  correctionNormPrev = correctionNorm;
  correctionNorm = std::sqrt(sum);
  if (lambda.wholeVector == nullptr) return;
  const double* x = solution.data + numOfPhysicalDof;
  double* l = lambda.wholeVector->data;
  for (unsigned j = 0; j < numOfConstraintDof; ++j) l[j] += x[j];
}

void SOL_DynSolverHHT::correctionEntries(unsigned begin, unsigned end, bool save, double& sum) {
  const double* x = solution.data;
  double* a = qdd.wholeVector->data;
  const double* w = errorWeights.wholeVector->data;
  if (save) std::copy(a + begin, a + end, qddSaved.wholeVector->data + begin);
  // correctionNorm = sqrt(sum (correction_i / w_i)^2), physical part only
  for (unsigned i = begin; i < end; ++i) {
    a[i] += x[i];
    sum += (x[i] / w[i]) * (x[i] / w[i]);
  }
}

void SOL_DynSolverHHT::predictAndEvaluate() {
  chooseHistoryInterval();
  setNewmarkFactors();
  // a zero factor of the Newmark update: the passes one after the other
  if (!newmarkEntries(0, 0)) {
    accelerationHistoryEntries(0, numOfPhysicalDof);
    startIterate();
    computeNewmarkConstants();
    newmarkUpdate();
    computeResidual();
    return;
  }
  const bool modify = hhtParameter->modifyNewmark;
  double qMax = 0.0;
  unsigned begin = 0, body = 0;
  for (std::size_t k = 0; k < blockEnds.size(); ++k) {
    const unsigned end = blockEnds[k];
    const unsigned bodyEnd = blockBodyEnds[k];
    accelerationHistoryEntries(begin, end);
    startIterateEntries(begin, end);
    if (modify)
      for (unsigned j = body; j < bodyEnd; ++j) newmarkConstants(eulerBodies[j]);
    qMax = newmarkBlock(begin, end, body, bodyEnd, qMax);
    begin = end;
    body = bodyEnd;
  }
  evaluateResidual(qMax);
}

double SOL_DynSolverHHT::newmarkBlock(unsigned begin, unsigned end, unsigned body, unsigned bodyEnd,
                                      double qMax) {
  newmarkEntries(begin, end);
  if (hhtParameter->modifyNewmark)
    for (unsigned j = body; j < bodyEnd; ++j) updateEulerParameterVelocities(eulerBodies[j]);
  return trueAccelerationEntries(begin, end, qMax);
}

void SOL_DynSolverHHT::correctAndEvaluate(bool save) {
  setNewmarkFactors();
  // a zero factor of the Newmark update: the passes one after the other
  if (!newmarkEntries(0, 0)) {
    if (save) saveIterate();
    applyCorrection();
    newmarkUpdate();
    computeResidual();
    return;
  }
  if (save) {
    makeWhole(qddSaved);
    makeWhole(lambdaSaved);
    saveNorms();
  }
  if (lambda.wholeVector != nullptr) {
    const double* x = solution.data + numOfPhysicalDof;
    double* l = lambda.wholeVector->data;
    double* saved = save ? lambdaSaved.wholeVector->data : nullptr;
    for (unsigned j = 0; j < numOfConstraintDof; ++j) {
      if (saved != nullptr) saved[j] = l[j];
      l[j] += x[j];
    }
  }
  double sum = 0.0, qMax = 0.0;
  unsigned begin = 0, body = 0;
  for (std::size_t k = 0; k < blockEnds.size(); ++k) {
    const unsigned end = blockEnds[k];
    const unsigned bodyEnd = blockBodyEnds[k];
    correctionEntries(begin, end, save, sum);
    qMax = newmarkBlock(begin, end, body, bodyEnd, qMax);
    begin = end;
    body = bodyEnd;
  }
  correctionNormPrev = correctionNorm;
  correctionNorm = std::sqrt(sum);
  evaluateResidual(qMax);
}

void SOL_DynSolverHHT::buildRightHandSide() {
  const double h = timeManagerHHT->h;
  const double betaH2 = hhtParameter->beta * h * h;
  double* b = rhs.data;
  const double* r1 = e1.wholeVector->data;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) b[i] = -r1[i];
  if (e2.wholeVector == nullptr) return;
  // A constraint entry at round-off of its terms (a few ulps of the coordinates, at least
  // 2^-52) asks for no correction: divided by beta h^2 it would move the accelerations by
  // noise that grows with the coordinates (a long chain, a model far from the origin), and
  // the iteration would chase it instead of converging.
  const double eps = std::numeric_limits<double>::epsilon();  // 2^-52
  const double roundOff = std::max(eps, 8.0 * eps * e2TermScale);
  const double* r2 = e2.wholeVector->data;
  for (unsigned j = 0; j < numOfConstraintDof; ++j)
    b[numOfPhysicalDof + j] = std::fabs(r2[j]) < roundOff ? 0.0 : -r2[j] / betaH2;
}

void SOL_DynSolverHHT::computeScalingValues() {
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  const double h = timeManagerHHT->h;
  const double betaH2 = p.beta * h * h;
  const double gH = p.gamma * h;
  const double s = 1.0 / (1.0 + p.alpha);
  // kinds 101, 102, 105, 110, 106, 108, 103, 107, 109, 104, 201, 301
  const double values[12] = {s,       betaH2 * s, betaH2, betaH2, betaH2, -betaH2,
                             -betaH2, gH,         -gH,    -gH,    1.0,    1.0};
  scalingValues.assign(values, values + 12);
}

bool SOL_DynSolverHHT::isConverged(bool reusedFactorization) {
  const double h = timeManagerHHT->h;
  // xi = |dqdd_k| / |dqdd_k-1|, the contraction rate of the corrections
  const double xi = correctionNormPrev > 1e-16 ? correctionNorm / correctionNormPrev : 1.0;
  if (std::fabs(xi - 1.0) <= 1e-16) {
    if (!(correctionNorm < 1e-16))
      newtonLog << "\nInformation: Xi is one at time " << timeManagerHHT->t;
    return true;
  }
  // A correction at round-off of the iterate also ends the iteration; the tests below are
  // free of side effects, so it is taken only where they find no convergence.
  const double* a = qdd.wholeVector->data;
  const double* w = errorWeights.wholeVector->data;
  auto atRoundOff = [&]() {
    double sum = 0.0;
    for (unsigned i = 0; i < numOfPhysicalDof; ++i) sum += (a[i] / w[i]) * (a[i] / w[i]);
    return correctionNorm <= 16.0 * std::numeric_limits<double>::epsilon() * std::sqrt(sum);
  };
  // The velocity change that the remaining Newton error d = xi |dqdd| / (1 - xi) makes,
  // gamma h d, stays below factor * tol (rms, per unit time): velocity errors add up from step
  // to step, so a bound on the position change alone (beta h^2 d) lets a reused factorisation
  // leave errors far above the accepted local error.
  const SOL_DynSolverHHTParameter& p = *hhtParameter;
  const double f = p.newtonToleranceFactor;
  const double bound =
      f * p.globalErrorTolerance * std::sqrt(static_cast<double>(numOfPhysicalDof));
  // Corrections that no longer contract are at the noise of the linear solves (an
  // ill-conditioned Jacobian near a singular position, a long chain). With a fresh
  // factorisation they are accepted within the position-level bound h^2 |dqdd| /
  // sqrt(errorDenominator) <= factor. A reused one also stalls when it no longer fits: its
  // correction is accepted only when its whole velocity change gamma h |dqdd| is within the
  // bound.
  if (xi >= 1.0 && reusedFactorization)
    return p.gamma * h * correctionNorm <= bound || atRoundOff();
  if (xi >= 1.0 && correctionNorm * correctionNorm * h * h * h * h <= errorDenominator * f * f)
    return true;
  const double remaining = xi * correctionNorm / (1.0 - xi);
  const double velocityChange = p.gamma * h * std::fabs(remaining);
  if (!(velocityChange <= bound)) return atRoundOff();
  // It also stays below factor times the step's own local error c h^2 |qdd - qddHat| (c the
  // constant of the error estimate), down to factor^2 of the bound: with steps held at
  // SolverMaxTimeStep that error can be far below the tolerance, and the bound above alone
  // would let a reused factorisation change the result by as much as the integration error.
  if (velocityChange <= f * bound) return true;
  const double* hat = qddHat.wholeVector->data;
  double change = 0.0;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) {
    const double d = (a[i] - hat[i]) / w[i];
    change += d * d;
  }
  const double c = p.beta - 1.0 / (6.0 * p.alpha + 6.0);
  return velocityChange <= f * std::fabs(c) * h * h * std::sqrt(change) || atRoundOff();
}

void SOL_DynSolverHHT::switchAccuracy(bool condition, double t) {
  if (condition) {
    if (improvedAccuracyCounter == 0) {
      sparseSolver->enableScalingAndMatching();
      newtonLog << "\nInformation: Solver is set to improved accuracy at time " << t;
    }
    improvedAccuracyCounter = 1;
  } else if (improvedAccuracyCounter != 0) {
    if (improvedAccuracyCounter < 101) {
      ++improvedAccuracyCounter;
    } else {
      sparseSolver->disableScalingAndMatching();
      newtonLog << "\nInformation: Solver is set back to standard accuracy at time " << t;
      improvedAccuracyCounter = 0;
    }
  }
}

void SOL_DynSolverHHT::saveIterate() {
  makeWhole(qddSaved);
  makeWhole(lambdaSaved);
  qddSaved = qdd;
  lambdaSaved = lambda;
  saveNorms();
}

void SOL_DynSolverHHT::saveNorms() {
  e1NormSaved = e1Norm;
  e2NormSaved = e2Norm;
  correctionNormSaved = correctionNorm;
  correctionNormPrevSaved = correctionNormPrev;
}

void SOL_DynSolverHHT::restoreIterate() {
  // the Euler-parameter velocity derivatives stay those of the iterate of the last
  // correction, the one given up
  if (velocityJacobiansBehind) updateEulerParameterVelocityJacobians();
  makeWhole(qddSaved);
  makeWhole(lambdaSaved);
  qdd = qddSaved;
  lambda = lambdaSaved;
  // q and qd follow from qdd by the attempt's Newmark update, as they did when saved
  newmarkUpdate();
  velocityJacobiansBehind = false;
  // the contraction rate of the next correction is measured against the kept ones
  correctionNorm = correctionNormSaved;
  correctionNormPrev = correctionNormPrevSaved;
}

void SOL_DynSolverHHT::writeDebugRows(double t, double h) {
  double tRow = t;
  double hRow = h;
  double hMax = hhtParameter->solverMaxTimeStep;
  unsigned reason = static_cast<unsigned>(failureReason);
  std::string log = newtonLog.str();
  for (size_t i = 0; i < debugManager->files.size(); ++i) {
    debugManager->files[i]->writeRow(&tRow, &hRow, &hMax, &localError, &reason,
                                     i == 0 ? &log : nullptr);
    debugManager->files[i]->flushLine();
  }
}
