/*
 * Holds what the solvers share: the state vectors, the cached sizes of the model, the parameter
 * object and the error reporting, together with the factory that picks a concrete solver from the
 * input block. The virtual methods are defaults that do little or nothing, and derived solvers
 * override those they need. A derived constructor fills in parameter, which this base deletes
 * unless the object is a copy.
 */
#include "SOL_Solver.h"

#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "IO_StatusOutput.h"
#include "MBS_Model.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_KinematicSolver_Newton.h"
#include "SOL_SolverParameter.h"
#include "SOL_StaticEquilibriumSolver_Newton.h"

// Model and output manager are dereferenced here and must not be null; makeSolver checks both
// beforehand. The sizes are read once, so later changes of the model's dof counts are not
// followed. numOfConstraintDof is summed from two members that have to be declared before it.
SOL_Solver::SOL_Solver(MBS_Model* model, IO_OutputManager* outputManager)
    : q(model),
      qd(model),
      qdd(model),
      lambda(model),
      constraintResidual(model),
      numOfBodies(model->getNumOfBodies()),
      numOfAllDof(model->getNumOfAllDofInModel()),
      numOfPhysicalDof(model->getNumOfPhysicalDof()),
      numOfInnerConstraintDof(model->getNumOfInnerConstraintDof()),
      numOfExternalConstraintDof(model->getNumOfExternalConstraintDof()),
      numOfConstraintDof(numOfInnerConstraintDof + numOfExternalConstraintDof),
      parameter(nullptr),
      ownsParameter(true),
      messageSink(outputManager->statusOutput),
      model(model) {}

// The copy borrows the parameter object, so the source's owner must outlive it.
SOL_Solver::SOL_Solver(const SOL_Solver& other)
    : SOL_Item(other),
      q(other.q),
      qd(other.qd),
      qdd(other.qdd),
      lambda(other.lambda),
      constraintResidual(other.constraintResidual),
      numOfBodies(other.numOfBodies),
      numOfAllDof(other.numOfAllDof),
      numOfPhysicalDof(other.numOfPhysicalDof),
      numOfInnerConstraintDof(other.numOfInnerConstraintDof),
      numOfExternalConstraintDof(other.numOfExternalConstraintDof),
      numOfConstraintDof(other.numOfConstraintDof),
      resistingConstraintIDs(other.resistingConstraintIDs),
      parameter(other.parameter),
      ownsParameter(false),
      messageSink(other.messageSink),
      model(other.model) {}

SOL_Solver& SOL_Solver::operator=(const SOL_Solver& other) {
  if (this == &other) return *this;
  SOL_Item::operator=(other);
  q = other.q;
  qd = other.qd;
  qdd = other.qdd;
  lambda = other.lambda;
  constraintResidual = other.constraintResidual;
  numOfBodies = other.numOfBodies;
  numOfAllDof = other.numOfAllDof;
  numOfPhysicalDof = other.numOfPhysicalDof;
  numOfInnerConstraintDof = other.numOfInnerConstraintDof;
  numOfExternalConstraintDof = other.numOfExternalConstraintDof;
  numOfConstraintDof = other.numOfConstraintDof;
  resistingConstraintIDs = other.resistingConstraintIDs;
  // the parameter object keeps its single owner
  if (parameter != other.parameter) {
    // Reached only when the pointers differ. An owner assigned from its own copy shares the
    // pointer, skips this block and stays the owner.
    if (ownsParameter) delete parameter;
    parameter = other.parameter;
    ownsParameter = false;
  }
  messageSink = other.messageSink;
  model = other.model;
  return *this;
}

SOL_Solver::~SOL_Solver() {
  if (ownsParameter) delete parameter;
}

void SOL_Solver::setEndTime(double) {}

bool SOL_Solver::initialize() {
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  return true;
}

void SOL_Solver::reset() {}

bool SOL_Solver::solveNextStep() { return true; }

double SOL_Solver::getCurrentTime() { return 0.0; }

bool SOL_Solver::isEndTimeReached() { return errorText.empty(); }

// The caller owns the returned solver; null means a missing argument or an unknown sub-name. The
// comparison is case-sensitive, and it has to be: "NEWTON" selects the static equilibrium solver,
// "Newton" the kinematic one.
SOL_Solver* SOL_Solver::makeSolver(MBS_Model* model, IO_DataModelBlock* solverBlock,
                                   IO_OutputManager* outputManager, IO_DataModelBlock* debugBlock) {
  if (solverBlock == nullptr || model == nullptr || outputManager == nullptr) return nullptr;
  const std::string& kind = solverBlock->subName;
  if (kind == "HHT" || kind == "HHT_Negrut")
    return new SOL_DynSolverHHT(model, solverBlock, outputManager, debugBlock);
  if (kind == "NEWTON")
    return new SOL_StaticEquilibriumSolver_Newton(model, solverBlock, outputManager);
  if (kind == "Newton") return new SOL_KinematicSolver_Newton(model, solverBlock, outputManager);
  return nullptr;
}

// Without a parameter object the request is dropped, so call it after the derived constructor has
// set one.
void SOL_Solver::setEndTimeEnforced(bool enforced) {
  if (parameter != nullptr) parameter->endTimeEnforced = enforced;
}

void SOL_Solver::writeSolverError(const std::string& message) {
  // The text is kept even without a sink, and repeated errors are appended with no separator.
  // Nothing is stopped here; the calling method has to return its own failure.
  errorText += message;
  if (messageSink == nullptr) return;
  messageSink->writeStatusMessage(
      "\n*************************************\n"
      "ERROR: Failed to solve system.\n" +
      message +
      "\n"
      "Computation will be terminated!\n"
      "*************************************\n\n");
}
