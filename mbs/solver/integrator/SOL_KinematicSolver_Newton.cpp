/*
 * Moves the positions of a model by Newton corrections until the weighted sum of correction and
 * constraint violation is small enough. The constructor reads the settings, builds the system
 * matrix and the sparse solver once, and counts the degrees of freedom; problems found there are
 * collected in errorText while the object is still made. Each solveNextStep then refreshes matrix
 * and right-hand side at the current q, solves, names the resisting constraints from the
 * multipliers and adds the correction to q. The caller repeats the call until it returns true.
 */
#include "SOL_KinematicSolver_Newton.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "IO_StatusOutput.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_Model.h"
#include "SOL_InitialConditionManager.h"
#include "SOL_KinematicSolverNewtonParameter.h"
#include "SparseSolver.h"

namespace {

// A missing vector, or one without storage, counts as norm 0, so it simply adds nothing to the
// convergence measure.
double norm(const MBM_DenseVector* x) {
  if (x == nullptr || x->data == nullptr) return 0.0;
  double out = 0.0;
  return MBM_DenseVector::euclideanNorm(x, &out);
}

void setAll(MBM_DenseVector* x, double value) {
  if (x != nullptr && x->data != nullptr) x->setAllValues(value);
}

}  // namespace

SOL_KinematicSolver_Newton::SOL_KinematicSolver_Newton(MBS_Model* model,
                                                       IO_DataModelBlock* solverBlock,
                                                       IO_OutputManager* outputManager)
    : SOL_KinematicSolver(model, outputManager),
      isOverconstrained(false),
      numOfConvergedSteps(0),
      normOfQDelta(0.0),
      normOfC(0.0),
      convergenceMeasure(1.0),
      qDelta(model),
      bBar(model),
      constraintViolation(model),
      rhs(numOfAllDof, 0.0),
      solution(numOfAllDof, 0.0),
      globalMatrix(nullptr),
      jacobian(nullptr),
      newtonParameter(nullptr),
      sparseSolver(nullptr) {
  newtonParameter = new SOL_KinematicSolverNewtonParameter(solverBlock);
  // Errors collected by the block join the parameter object's text, because that is the text
  // initialize() tests before it lets a run start.
  newtonParameter->errorText += solverBlock->errorString;
  if (!newtonParameter->errorText.empty()) writeSolverError(newtonParameter->errorText);
  // flexible bodies have no kinematic-solver piece for their modal coordinates
  if (model != nullptr && model->getNumOfFlexBodies() > 0)
    writeSolverError(
        "ERROR in SOL_KinematicSolver_Newton: The kinematic solver does not take flexible "
        "bodies!");
  // The base class deletes the object through this pointer, so the destructor here must not delete
  // newtonParameter as well.
  parameter = newtonParameter;
  // the solution is one of time 0, where a run-in still prescribes its measure's start value:
  // a motion whose expression differs there by more than the tolerance is refused
  if (model != nullptr && newtonParameter->errorText.empty())
    for (const MBS_Model::RunIn& motion : model->getMotionsInRunIn(0.0))
      if (!(std::fabs(motion.value) <= newtonParameter->epsForNormOfPhysicalAndConstraintDOFs))
        writeSolverError("ERROR in SOL_KinematicSolver_Newton: The time motion <" +
                         motion.identifier +
                         "> is in its run-in at time 0, where it prescribes the start value of "
                         "its measure instead of its MotionExpression! Please set "
                         "ActivationPeriod = 0 for the kinematic solver.");

  setAll(qDelta.wholeVector, 0.0);
  setAll(bBar.wholeVector, 0.0);
  setAll(constraintViolation.wholeVector, 0.0);

  // [[A-bar, C_q^T], [C_q, 0]]
  std::vector<unsigned> kinds = {MBS_Kind_ABar4KinSolver, MBS_Kind_CqT, MBS_Kind_Cq};
  // Entry i of the three lists places one block: A-bar at (0,0), C_q^T at (0,1), C_q at (1,0).
  // Nothing is listed for (1,1), the zero block of the constraint rows.
  std::vector<unsigned> rows = {0, 0, 1};
  std::vector<unsigned> cols = {0, 1, 0};
  std::vector<double> scalings = {1.0, 1.0, 1.0};
  globalMatrix = model->createModelRelatedMatrix(2, 2, &kinds, &rows, &cols, &scalings, false);
  if (globalMatrix != nullptr) jacobian = globalMatrix->getPointerToSparseJacobian();
  // rhs and solution were allocated with numOfAllDof entries, so a matrix of another size cannot
  // be used with them. Dropping the pointer leaves sparseSolver null, and solveNextStep then
  // returns false at once.
  if (jacobian != nullptr && (jacobian->numRows != numOfAllDof || jacobian->numCols != numOfAllDof))
    jacobian = nullptr;
  if (jacobian == nullptr) {
    writeSolverError("ERROR in SOL_KinematicSolver_Newton: The system matrix could not be built!");
  } else {
    sparseSolver = new SparseSolver(jacobian);
    if (newtonParameter->usePardisoScalingAndMatching) sparseSolver->enableScalingAndMatching();
  }

  // one inner row per body and every external row
  if (messageSink != nullptr)
    messageSink->writeStatusMessage("Checking if the system is overconstrained ...");
  // The casts keep the difference signed, since a surplus of rows has to show up as a negative
  // number. For example, 14 coordinates, 2 bodies and 13 external rows give 14 - (2 + 13) = -1,
  // which is overconstrained; with 12 external rows the result is 0, which is accepted.
  const int32_t dof =
      static_cast<int32_t>(numOfPhysicalDof) - (static_cast<int32_t>(model->getNumOfBodies()) +
                                                static_cast<int32_t>(numOfExternalConstraintDof));
  isOverconstrained = dof < 0;
  if (!isOverconstrained) {
    if (messageSink != nullptr)
      messageSink->writeStatusMessage("Correct: The system is not overconstrained!");
  } else {
    const std::string surplus = SOL_InitialConditionManager::surplusRowsText(
        static_cast<int32_t>(numOfPhysicalDof), static_cast<int32_t>(model->getNumOfBodies()),
        static_cast<int32_t>(numOfExternalConstraintDof));
    errorText += "ERROR: System is overconstrainted\n" + surplus + "\n";
    if (messageSink != nullptr) {
      messageSink->writeStatusMessage(
          "\n*************************************\n"
          "ERROR: Failed to compute initial conditions.\n"
          "ERROR: System is overconstrainted"
          "\n"
          "Computation will be terminated!\n"
          "*************************************\n\n");
      messageSink->writeStatusMessage(surplus);
    }
  }
}

SOL_KinematicSolver_Newton::~SOL_KinematicSolver_Newton() {
  // The sparse solver was made from the jacobian that globalMatrix owns, so it is deleted first.
  delete sparseSolver;
  delete globalMatrix;
}

// Expects x to point at the first external multiplier, with numOfExternalConstraintDof entries
// behind it. The list is cleared first, so it describes the latest solve and may end up empty.
void SOL_KinematicSolver_Newton::findResistingConstraints(const double* x) {
  resistingConstraintIDs.clear();
  const unsigned nConstraints = model->getNumOfExternalConstraints();
  if (isOverconstrained) {
    for (unsigned i = 0; i < nConstraints; ++i)
      resistingConstraintIDs.push_back(model->getConstraintID(i));
    return;
  }
  const unsigned nRows = numOfExternalConstraintDof;
  if (nRows == 0 || x == nullptr) return;

  // owning constraint of each external row; past the last constraint none
  std::vector<unsigned> owner(nRows, nConstraints);
  // Constraints occupy consecutive rows in model order: two constraints with 3 and 2 rows give the
  // owners 0, 0, 0, 1, 1. The row test in both loops keeps the writes inside owner.
  for (unsigned c = 0, row = 0; c < nConstraints && row < nRows; ++c)
    for (unsigned k = model->getNumOfConstraintDofOfConstraint(c); k > 0 && row < nRows; --k)
      owner[row++] = c;
  auto idOfRow = [&](unsigned row) {
    return owner[row] < nConstraints ? model->getConstraintID(owner[row]) : std::string();
  };

  double sum = 0.0;
  for (unsigned i = 0; i < nRows; ++i) sum += std::fabs(x[i]);
  const double mean = sum / nRows;
  // Written as a negation so that a NaN mean also ends the search. As an example, multipliers 100,
  // -2, 60 and 6 have the mean 168 / 4 = 42, which leaves rows 0 and 2 as candidates.
  if (!(mean > 10.0)) return;

  // candidates: rows above the mean, ascending
  std::vector<unsigned> candidates;
  for (unsigned i = 0; i < nRows; ++i)
    if (std::fabs(x[i]) > mean) candidates.push_back(i);
  // Equal magnitudes leave no candidate, because none exceeds its own mean; candidates[0] below
  // needs at least one.
  if (candidates.empty()) return;

  unsigned largest = candidates[0];
  for (unsigned row : candidates)
    if (std::fabs(x[row]) > std::fabs(x[largest])) largest = row;
  const std::string first = idOfRow(largest);
  resistingConstraintIDs.push_back(first);

  // from the last candidate back to the second one
  for (std::size_t k = candidates.size() - 1; k >= 1; --k) {
    // The highest row wins here, not the second largest multiplier. With candidates 0, 2 and 5 and
    // row 0 the largest, row 5 is named if it belongs to another constraint, otherwise row 2 is
    // tried.
    const unsigned row = candidates[k];
    const std::string id = idOfRow(row);
    if (id != first && std::fabs(x[row]) > 10.0) {
      resistingConstraintIDs.push_back(id);
      break;
    }
  }
}

bool SOL_KinematicSolver_Newton::solveNextStep() {
  if (sparseSolver == nullptr) return false;
  // The model goes to the current q before the matrix is refreshed, so that both sides of the
  // linear system describe the same position.
  model->updateForKinematicSolverAndComputeBbar(&q, &bBar, &constraintViolation);
  globalMatrix->update();

  // rhs = (B-bar, -C)
  const double* b = bBar.wholeVector != nullptr ? bBar.wholeVector->data : nullptr;
  const double* c =
      constraintViolation.wholeVector != nullptr ? constraintViolation.wholeVector->data : nullptr;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) rhs.data[i] = b[i];
  // The minus sign comes from the linearised condition C + C_q dq = 0: a violation of 0.01 asks
  // for a correction that changes that row by -0.01.
  for (unsigned j = 0; j < numOfConstraintDof; ++j) rhs.data[numOfPhysicalDof + j] = -c[j];

  sparseSolver->setMatrixValues(jacobian);
  sparseSolver->setRightHandSide(&rhs);
  // On failure q, the norms and the list of resisting constraints keep their previous values. The
  // return value is the same as for an iteration that has not converged; errorText tells the two
  // apart.
  if (!sparseSolver->factorizeAndSolve()) {
    writeSolverError(
        "ERROR in SOL_KinematicSolver_Newton: Solve system with SparseSolver not successful!");
    return false;
  }
  sparseSolver->getSolution(&solution);
  double* dq = qDelta.wholeVector != nullptr ? qDelta.wholeVector->data : nullptr;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) dq[i] = solution.data[i];

  // The solution holds dq, then the inner multipliers, then the external ones. With 14 coordinates
  // and 2 inner rows the external part starts at index 16.
  findResistingConstraints(solution.data + numOfPhysicalDof + numOfInnerConstraintDof);

  double* qv = q.wholeVector != nullptr ? q.wholeVector->data : nullptr;
  for (unsigned i = 0; i < numOfPhysicalDof; ++i) qv[i] += dq[i];

  // C was evaluated before q moved, so the measure combines the old violation with the correction
  // just applied; the positions of a converged call already include that correction.
  normOfC = norm(constraintViolation.wholeVector);
  normOfQDelta = norm(qDelta.wholeVector);
  // e = sQ*||dq|| + sC*||C||
  convergenceMeasure =
      newtonParameter->scaleNormQDelta * normOfQDelta + newtonParameter->scaleNormC * normOfC;
  // With both weights 1, ||dq|| = 3e-7 and ||C|| = 2e-7 give 5e-7, which meets a bound of 1e-6. A
  // NaN measure compares false and never counts as converged.
  if (convergenceMeasure <= newtonParameter->epsForNormOfPhysicalAndConstraintDOFs) {
    ++numOfConvergedSteps;
    return true;
  }
  return false;
}
