/*
 * Supplies the base model: the factory that assembles a concrete model, two ways of recording
 * errors, and defaults for the virtual operations. makeModel constructs an MBS_InternalModel, lets
 * it build its objects and then count its dofs, and hands it out as an MBS_Model pointer. Most
 * defaults do nothing and leave their output arguments untouched, so results come from the
 * overrides. getResidualForces is the exception: it holds a real algorithm that calls the virtual
 * force getters in a fixed order and sums what they write.
 */
#include "MBS_Model.h"

#include <algorithm>
#include <cmath>

#include "IO_DataModel.h"
#include "IO_OutputManager.h"
#include "IO_TimingLogInit.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"

// A null data model is accepted here and gives an empty name, whereas makeModel refuses it. The
// dof counts stay 0 until countModelDofs has run.
MBS_Model::MBS_Model(IO_DataModel* dataModel, IO_OutputManager* manager)
    : MBS_Item(),
      numOfPhysicalDof(0),
      numOfExternalConstraintDof(0),
      numOfInnerConstraintDof(0),
      numOfAllDof(0),
      outputManager(manager),
      modelName(dataModel != nullptr ? dataModel->getModelName() : std::string()) {}

// The output manager pointer is shared, so errors appended to the copy are echoed to the same
// status output; the manager has to outlive both models.
MBS_Model::MBS_Model(const MBS_Model& other)
    : MBS_Item(other),
      numOfPhysicalDof(other.numOfPhysicalDof),
      numOfExternalConstraintDof(other.numOfExternalConstraintDof),
      numOfInnerConstraintDof(other.numOfInnerConstraintDof),
      numOfAllDof(other.numOfAllDof),
      outputManager(other.outputManager),
      modelName(other.modelName) {}

MBS_Model& MBS_Model::operator=(const MBS_Model& other) {
  if (this == &other) return *this;
  MBS_Item::operator=(other);
  numOfPhysicalDof = other.numOfPhysicalDof;
  numOfExternalConstraintDof = other.numOfExternalConstraintDof;
  numOfInnerConstraintDof = other.numOfInnerConstraintDof;
  numOfAllDof = other.numOfAllDof;
  // The previous manager is only dropped, not deleted, because the model does not own it.
  outputManager = other.outputManager;
  modelName = other.modelName;
  return *this;
}

MBS_Model::~MBS_Model() = default;

MBS_Model* MBS_Model::makeModel(IO_DataModel* dataModel, IO_OutputManager* outputManager) {
  if (dataModel == nullptr) return nullptr;
  MBS_InternalModel* model = new MBS_InternalModel(dataModel, outputManager);
  // Until the return, the raw pointer is the only handle on the model, so an exception during the
  // build has to be caught here to free it.
  try {
    model->buildModelObjects(dataModel);
  } catch (...) {
    // the partial model goes with the exception; its elements are freed by its destructor
    delete model;
    // A bare throw passes on the same exception object, so callers can still catch it as
    // MBS_ModelBuildError.
    throw;
  }
  // Comes after the build, so that the elements exist when the dofs are counted.
  model->countModelDofs();
  return model;
}

// The newline goes in front of the text, so a first message "a" is stored as "\na". Even an empty
// text leaves "\n" behind and makes isErrorOccured() true.
void MBS_Model::appendErrorString(const std::string& text) {
  // The echo is optional: without a manager or a status output the text is still collected in
  // errorString.
  if (outputManager != nullptr && outputManager->statusOutput != nullptr)
    outputManager->statusOutput->writeStatusMessage(text);
  errorString += "\n";
  errorString += text;
}

// Unlike the reference overload, this one stores no separator: "a" followed by "b" is kept as
// "ab", not "\na\nb". An empty text therefore does not raise the error state.
void MBS_Model::appendErrorString(std::string* text) {
  if (text == nullptr) return;
  if (outputManager != nullptr && outputManager->statusOutput != nullptr)
    outputManager->statusOutput->writeStatusFileLine(*text);
  errorString += *text;
}

void MBS_Model::getModelName(std::string* out) const {
  // modelName is public, so a caller can pass its own address; that case needs no copy.
  if (out != nullptr && out != &modelName) *out = modelName;
}

void MBS_Model::resetModel() {}

// The default creates nothing, so a caller holding a plain MBS_Model gets null and must check
// before using the result.
MBS_GlobalModelMatrix* MBS_Model::createModelRelatedMatrix(unsigned, unsigned,
                                                           std::vector<unsigned>*,
                                                           std::vector<unsigned>*,
                                                           std::vector<unsigned>*,
                                                           std::vector<double>*, bool) {
  return nullptr;
}

MBS_ResultFileManager* MBS_Model::createResultFileManager(IO_DataModelBlock*) { return nullptr; }

void MBS_Model::modifyModelElement(IO_DataModelBlock*) {}

void MBS_Model::getDataModelOfObject(MBS_ModelPhysicalDofVector*, IO_DataModelBlock*) {}

void MBS_Model::updateMeasures(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*) {}

void MBS_Model::updateMatricesForEquationOfMotion(double, MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*) {}

void MBS_Model::updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(
    double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*) {}

void MBS_Model::updateMatricesForJacobian(double, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector*) {}

void MBS_Model::setTimeOfLastSuccessfulStep(double) {}

void MBS_Model::updateForKinematicSolverAndComputeBbar(MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelPhysicalDofVector*,
                                                       MBS_ModelConstraintDofVector*) {}

// This default and the force getters after it do not even zero their output. An override has to
// write its whole output vector, because getResidualForces reads the result after each call
// without clearing it first.
void MBS_Model::getAccInertiaForces(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getVelInertiaForces(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                    MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getElasticForces(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getDampingForces(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getConstraintForces(MBS_ModelConstraintDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getExternalForces(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                  MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

// Runs as a fixed sequence over the virtual getters, with forces as the running sum and work as
// the buffer for one term at a time. The two must be different vectors, or each getter would
// overwrite the sum.
void MBS_Model::getResidualForces(double t, MBS_ModelPhysicalDofVector* q,
                                  MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* x,
                                  MBS_ModelConstraintDofVector* lambda,
                                  MBS_ModelPhysicalDofVector* forces,
                                  MBS_ModelPhysicalDofVector* residual,
                                  MBS_ModelPhysicalDofVector* work, double* scales) {
  // Both scales are set before any early return, so the caller never reads stale values. The
  // pointer is not checked and must refer to at least two doubles.
  scales[0] = 0.0;
  scales[1] = 0.0;
  // Without storage for the sum or the buffer no getter is called, and residual keeps its
  // contents.
  if (forces == nullptr || forces->wholeVector == nullptr || work == nullptr ||
      work->wholeVector == nullptr)
    return;
  // The shorter vector limits the loops; entries of forces beyond n are not combined with the
  // terms from work.
  const unsigned n = std::min(forces->wholeVector->size, work->wholeVector->size);
  // These pointers are taken once and used after every getter call, so a getter must fill the
  // existing storage and not reallocate it.
  double* f = forces->wholeVector->data;
  const double* w = work->wholeVector->data;
  // raises the force scale to the largest |entry| of work, then f = f - w or f = w + f
  auto addTerm = [&](bool subtract) {
    // The scale is taken from each term by itself, before summing: 5 and -5 cancel to 0 in f but
    // still give a scale of 5. A NaN entry does not change the scale, since its comparison in
    // std::max is false, but it does reach f.
    for (unsigned i = 0; i < n; ++i) scales[0] = std::max(scales[0], std::fabs(w[i]));
    if (subtract)
      for (unsigned i = 0; i < n; ++i) f[i] = f[i] - w[i];
    else
      for (unsigned i = 0; i < n; ++i) f[i] = w[i] + f[i];
  };
  // Written straight into forces as the starting value of the sum, so this call has to come before
  // the other terms.
  getConstraintForces(lambda, forces);
  // addTerm only looks at work, so the first term is measured here.
  for (unsigned i = 0; i < n; ++i) scales[0] = std::max(scales[0], std::fabs(f[i]));
  // For one coordinate with constraint force 2, external 10, velocity inertia 1, elastic 4 and
  // damping 3, f runs 2, -8, -9, -5, -2 and scales[0] ends at 10. x is passed on before its null
  // check, so an override can receive null for it.
  getExternalForces(t, q, qd, x, work);
  addTerm(true);
  getVelInertiaForces(q, qd, work);
  addTerm(true);
  getElasticForces(q, work);
  addTerm(false);
  getDampingForces(qd, work);
  addTerm(false);
  // A caller that wants only the forces passes null for x or residual; scales[1] then stays 0.
  if (x == nullptr || residual == nullptr || residual->wholeVector == nullptr) return;
  // work can be reused here because the damping term has already been added to f.
  getAccInertiaForces(x, work);
  double* r = residual->wholeVector->data;
  // A residual shorter than n gets only the entries it has room for, and a longer one keeps its
  // tail.
  const unsigned m = std::min(n, residual->wholeVector->size);
  for (unsigned i = 0; i < m; ++i) {
    scales[1] = std::max(scales[1], std::fabs(w[i]));
    // Continuing the example, an acceleration term of 2.5 with f = -2 gives a residual of 0.5 and
    // a scales[1] of 2.5.
    r[i] = w[i] + f[i];
  }
}

void MBS_Model::getExternalForcesDPar(double, MBS_ModelPhysicalDofVector*,
                                      MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                      std::string*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getMqddDqTimesW(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getVelInertiaForcesDqTimesW(MBS_ModelPhysicalDofVector*,
                                            MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getExternalForcesDqTimesW(MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getConstraintForceDqTimesW(MBS_ModelPhysicalDofVector*,
                                           MBS_ModelPhysicalDofVector*) {}

// The 0.0 cannot be told apart from a measure whose value really is zero.
double MBS_Model::getMeasureValueByLabel(std::string*) { return 0.0; }

double MBS_Model::getMeasureValue(unsigned) { return 0.0; }

void MBS_Model::getMeasure_q(std::string*, double, MBS_ModelPhysicalDofVector*,
                             MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                             MBS_ModelConstraintDofVector*, unsigned, double*) {}

// Clears the label instead of leaving it alone, so a reused string does not keep an earlier label.
void MBS_Model::getMeasureLabel(unsigned, std::string* out) {
  if (out != nullptr) out->clear();
}

void MBS_Model::getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector*) {}

void MBS_Model::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_Model::get_C_t(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                        MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_Model::get_C_t_order2(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {}

void MBS_Model::copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector*,
                                                     MBS_ModelPhysicalDofVector*) {}

void MBS_Model::getOmegaOfFlexDof(unsigned, MBM_DenseStandAloneVector*) {}

// Counts of 0 let loops over bodies or constraints end at once; a MBS_ModelConstraintDofVector
// made from a plain MBS_Model thus ends up without storage.
unsigned MBS_Model::getNumOfTransDofOfBody(unsigned) const { return 0; }
unsigned MBS_Model::getNumOfRotDofOfBody(unsigned) const { return 0; }
unsigned MBS_Model::getNumOfFlexDofOfBody(unsigned) const { return 0; }
unsigned MBS_Model::getNumOfInnerConstraintDofOfBody(unsigned) const { return 0; }
// Counts constraints, not their rows; the row total is getNumOfExternalConstraintDof().
unsigned MBS_Model::getNumOfExternalConstraints() const { return 0; }
unsigned MBS_Model::getNumOfConstraintDofOfConstraint(unsigned) const { return 0; }
std::string MBS_Model::getConstraintID(unsigned) const { return std::string(); }
std::string MBS_Model::describeSingularMassMatrices() const { return std::string(); }
unsigned MBS_Model::getNumOfExternalForces() const { return 0; }
unsigned MBS_Model::getNumOfMeasures() const { return 0; }
unsigned MBS_Model::getNumOfDataObjects() const { return 0; }
unsigned MBS_Model::getNumOfBodies() const { return 0; }
unsigned MBS_Model::getNumOfFlexBodies() const { return 0; }
unsigned MBS_Model::getNumOfZeroInertiaRigidBodies() const { return 0; }
unsigned MBS_Model::getNumOfActors() const { return 0; }

// True rather than false, so a loop that runs until the final state ends at once.
bool MBS_Model::isFinalStateReached() { return true; }

// The row list is neither resized nor written, as in the two block getters that follow.
void MBS_Model::getCurrentStateResultFileBlock(MBS_ModelPhysicalDofVector*, std::vector<double*>*) {
}

void MBS_Model::getCurrentMeasureResultFileBlock(MBS_ModelPhysicalDofVector*,
                                                 std::vector<double*>*) {}

void MBS_Model::getCurrentConstraintStateResultFileBlock(MBS_ModelPhysicalDofVector*,
                                                         std::vector<double*>*) {}

// An empty list means that nothing is in run-in.
std::vector<MBS_Model::RunIn> MBS_Model::getForcesInRunIn(double) { return {}; }
std::vector<MBS_Model::RunIn> MBS_Model::getMotionsInRunIn(double) { return {}; }
