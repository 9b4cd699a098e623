/*
 * Turns the blocks of a data model into owned lists of model objects and answers lookups, counts
 * and result-file rows from those lists. The build goes type by type, and elements built later can
 * find bodies, measures and data objects through the model passed to their constructors and
 * factories. Several lists are kept parallel to a list of identifiers, so positions in the two
 * must stay matched. Memory for rigid-body terms and lock terms is set aside before the objects
 * that point into it are made and must not move afterwards. Measure queries return stored values,
 * while state rows are formed from the vector passed in.
 */
#include "MBS_InternalModel.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <new>
#include <sstream>

#include "IO_DataModel.h"
#include "MBS_Actor.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_Force.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_InternalModel_Views.h"
#include "MBS_Measure.h"
#include "MBS_ModelBuildError.h"
#include "MBS_Parameter.h"
#include "MBS_ResultFileManager.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_Spline_1D.h"
#include "MBS_StepFunction.h"
#include "createConstraintFromBlock.h"
#include "createForceFromBlock.h"
#include "createMeasureFromBlock.h"

namespace {

// Changes only the bytes 'A' to 'Z', whatever the locale, so digits and bytes outside ASCII keep
// their value. The argument is a copy, which leaves the caller's text as it was.
std::string lowerCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// the blocks of one type in model order, in one pass over the data model
std::vector<IO_DataModelBlock*> blocksOfType(const IO_DataModel* dataModel,
                                             const std::string& type) {
  std::vector<IO_DataModelBlock*> found;
  // Types and blocks are parallel lists; the shorter length bounds the walk. A null block whose
  // type matches is returned too, so the users of the result must test for it.
  const std::size_t n = std::min(dataModel->blockTypes.size(), dataModel->blocks.size());
  for (std::size_t i = 0; i < n; ++i)
    if (dataModel->blockTypes[i] == type) found.push_back(dataModel->blocks[i]);
  return found;
}

// Row layout shared by the frame rows: three position numbers, then nine matrix entries column by
// column. The row must have room for 12 doubles.
void writeIdentityFrame(double* row) {
  static const double frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(frame, frame + 12, row);
}

}  // namespace

MBS_InternalModel::MBS_InternalModel(IO_DataModel* dataModel, IO_OutputManager* outputManager)
    : MBS_Model(dataModel, outputManager) {}

// The entries of constraintStates are not deleted here because they are not owned. Null data
// objects need no test, since delete does nothing on null. The arrays in rigidBodyTerms are
// members and are released only after this body has run, so the bodies' commons can still use them
// while the bodies are deleted.
MBS_InternalModel::~MBS_InternalModel() {
  for (MBS_Force* force : forces) delete force;
  for (MBS_ExtConstraint* constraint : externalConstraints) delete constraint;
  for (MBS_Measure* measure : measures) delete measure;
  for (MBS_Actor* actor : actors) delete actor;
  for (MBS_Body* body : bodies) delete body;
  for (MBS_DataObject* dataObject : dataObjects) delete dataObject;
}

// The alignment must equal the 64 given to operator new[] in buildBodies; memory obtained with an
// aligned allocation has to be released with the matching aligned form.
void MBS_InternalModel::AlignedTermsFree::operator()(double* p) const {
  ::operator delete[](p, std::align_val_t{64});
}

// ---- building ----

void MBS_InternalModel::buildModelObjects(IO_DataModel* dataModel) {
  if (dataModel == nullptr) return;
  buildDataObjects(dataModel);
  buildBodies(dataModel);

  measures.clear();
  for (IO_DataModelBlock* block : blocksOfType(dataModel, "Measure"))
    createMeasureFromBlock(this, block);

  externalConstraints.clear();
  constraintStates.clear();
  // The list is kept because it is walked twice: once to count the locks to reserve for, once to
  // create the constraints. The reservation has to come first, since the constraints take their
  // places while they are built.
  const std::vector<IO_DataModelBlock*> constraintBlocks = blocksOfType(dataModel, "Constraint");
  // only the "Generic" blocks make locks between two bodies
  reserveLockTerms(static_cast<std::size_t>(std::count_if(
      constraintBlocks.begin(), constraintBlocks.end(),
      [](const IO_DataModelBlock* b) { return b != nullptr && b->subName == "Generic"; })));
  for (IO_DataModelBlock* block : constraintBlocks) createConstraintFromBlock(this, block);

  forces.clear();
  for (IO_DataModelBlock* block : blocksOfType(dataModel, "Force"))
    createForceFromBlock(this, block);

  buildActors(dataModel);
}

void MBS_InternalModel::buildDataObjects(IO_DataModel* dataModel) {
  dataObjects.clear();
  dataObjectIdentifiers.clear();
  for (IO_DataModelBlock* block : blocksOfType(dataModel, "DataObject")) {
    if (block == nullptr) continue;
    // The identifier is stored before the object is built, and a failed object is stored as null
    // below, so position i means the same block in both lists. If the second of three blocks
    // fails, the third is still found at position 2.
    dataObjectIdentifiers.push_back(block->uuid);
    MBS_DataObject* dataObject = nullptr;
    if (block->subName == "Parameter")
      dataObject = new MBS_Parameter(block, this);
    else if (block->subName == "Spline_1D")
      dataObject = new MBS_Spline_1D(block, this);
    else if (block->subName == "StepFunction")
      dataObject = new MBS_StepFunction(block, this);
    else
      throw MBS_ModelBuildError(block->getErrorString() +
                                "ERROR: Type of DataObject: " + block->subName + " not valid!\n");
    // Such an object is dropped without stopping the build; an unknown sub-type, in contrast, ends
    // it with an exception.
    if (dataObject->isErrorOccured()) {
      delete dataObject;
      dataObject = nullptr;
    }
    dataObjects.push_back(dataObject);
  }
}

void MBS_InternalModel::buildBodies(IO_DataModel* dataModel) {
  bodies.clear();
  bodyIdentifiers.clear();
  bodyPositionOfID.clear();
  // The index must restart together with the identifier list, otherwise it would name positions of
  // the bodies of an earlier build.
  indexedBodyIdentifiers = 0;
  const std::vector<IO_DataModelBlock*> bodyBlocks = blocksOfType(dataModel, "Body");
  // the counts are kept up to date after every block, summed as the bodies come
  if (!bodyBlocks.empty()) countModelDofs();
  // the rigid bodies' commons keep the terms an evaluation reads and writes one after the
  // other in body order, in one array for the bodies of this build (a body dropped for its
  // error leaves its place to the next)
  constexpr unsigned stored = MBS_RigidBody_EulerP_PAI_Commons::kStoredTerms;
  // Counts blocks, not finished bodies, because it is not yet known which will fail; the count is
  // therefore an upper bound for the places needed.
  std::size_t rigidBlocks = 0;
  for (const IO_DataModelBlock* block : bodyBlocks)
    if (block != nullptr && block->subName == "Rigid_EulerParameter_PAI") ++rigidBlocks;
  double* rigidTerms = nullptr;
  if (rigidBlocks > 0) {
    rigidBodyTerms.emplace_back(static_cast<double*>(
        ::operator new[](rigidBlocks* stored * sizeof(double), std::align_val_t{64})));
    // The raw pointer stays valid when rigidBodyTerms later grows: that moves the owning pointers,
    // not the arrays they own.
    rigidTerms = rigidBodyTerms.back().get();
  }
  for (IO_DataModelBlock* block : bodyBlocks) {
    if (block == nullptr) continue;
    // The index is the number of bodies accepted so far, so a failed block leaves no gap: if block
    // 1 of 0, 1, 2 fails, block 2 becomes body 1.
    const unsigned bodyIndex = static_cast<unsigned>(bodies.size());
    MBS_Body* body = nullptr;
    if (block->subName == "Rigid_EulerParameter_PAI") {
      body = new MBS_RigidBody_EulerP_PAI(block, this, bodyIndex, rigidTerms);
      // The place is used up only by a body that is kept and has commons; otherwise the next rigid
      // body is given the same place.
      if (rigidTerms != nullptr && !body->isErrorOccured() && body->commons != nullptr)
        rigidTerms += stored;
    } else if (block->subName == "MBS_FlexBody_Full") {
      body = new MBS_FlexBody_Full(block, this, bodyIndex);
    } else {
      appendErrorString(block->getErrorString() + "ERROR: Type of body: " + block->subName +
                        "not valid!\n");
    }
    if (body != nullptr) {
      if (body->isErrorOccured()) {
        // The body's error text is copied into the model's before the body is deleted.
        appendErrorString(block->getErrorString() + "ERROR: " + body->errorString + "!\n");
        delete body;
      } else {
        bodies.push_back(body);
        bodyIdentifiers.push_back(body->identifier);
        const uint32_t physical = body->numTransDof + body->numRotDof + body->numFlexDof;
        // The totals grow with each accepted body, so a body built later in this loop already sees
        // the counts of those before it. A body with 3 + 4 coordinates and one inner row adds 7
        // here, 1 to the inner count and 8 to the total.
        numOfPhysicalDof += physical;
        numOfInnerConstraintDof += body->numInnerConstraintDof;
        numOfAllDof += physical + body->numInnerConstraintDof;
      }
    }
  }
}

// Unlike the data objects, a failed actor leaves no entry, so actors and actorIdentifiers both
// hold only finished actors and stay parallel.
void MBS_InternalModel::buildActors(IO_DataModel* dataModel) {
  actors.clear();
  actorIdentifiers.clear();
  for (IO_DataModelBlock* block : blocksOfType(dataModel, "Actor")) {
    if (block == nullptr) continue;
    if (block->subName == "KinematicActor") {
      auto* actor = new MBS_Actor(block, this);
      if (actor->isErrorOccured()) {
        delete actor;
      } else {
        actors.push_back(actor);
        actorIdentifiers.push_back(actor->identifier);
      }
    } else {
      appendErrorString(block->getErrorString() + "ERROR: Type of actor: " + block->subName +
                        "not valid!\n");
    }
  }
}

// Recounts everything from the lists, including the external rows, which the running sums in
// buildBodies leave out. Two bodies with 7 coordinates and one inner row each plus a constraint of
// 3 equations give 14 + 2 + 3 = 19.
void MBS_InternalModel::countModelDofs() {
  uint32_t physical = 0, inner = 0, external = 0;
  for (const MBS_Body* body : bodies) {
    physical += body->numTransDof + body->numRotDof + body->numFlexDof;
    inner += body->numInnerConstraintDof;
  }
  for (const MBS_ExtConstraint* constraint : externalConstraints)
    external += constraint->numOfConstraintEquations;
  numOfPhysicalDof = physical;
  numOfInnerConstraintDof = inner;
  numOfExternalConstraintDof = external;
  numOfAllDof = physical + inner + external;
}

// ---- lookups ----

MBS_Body* MBS_InternalModel::getBodyByID(const std::string& id) {
  // index what was appended since the last lookup, keeping the first position of an identifier
  if (indexedBodyIdentifiers > bodyIdentifiers.size()) {
    // The identifier list has become shorter than what was indexed, so stored positions may no
    // longer exist; the loop below then indexes it from the start.
    bodyPositionOfID.clear();
    indexedBodyIdentifiers = 0;
  }
  // emplace leaves an existing key alone: for the identifiers "a", "b", "a" the entry of "a" stays
  // 0. Only new identifiers are visited, so repeated lookups do not hash the whole list again.
  for (; indexedBodyIdentifiers < bodyIdentifiers.size(); ++indexedBodyIdentifiers)
    bodyPositionOfID.emplace(bodyIdentifiers[indexedBodyIdentifiers], indexedBodyIdentifiers);
  // A position from the index is used only if the list still holds this identifier there, which
  // catches a text overwritten after it was indexed.
  const auto found = bodyPositionOfID.find(id);
  if (found != bodyPositionOfID.end() && found->second < bodies.size() &&
      bodyIdentifiers[found->second] == id)
    return bodies[found->second];
  // a miss, or an identifier changed in place since it was indexed: the plain search
  for (std::size_t i = 0; i < bodyIdentifiers.size() && i < bodies.size(); ++i)
    if (bodyIdentifiers[i] == id) return bodies[i];
  return nullptr;
}

// Only the search key is lowered, the stored label is compared as it is: "Angle_1" finds a measure
// labelled "angle_1".
MBS_Measure* MBS_InternalModel::getMeasureByLabel(const std::string& label) {
  const std::string key = lowerCaseAscii(label);
  for (MBS_Measure* measure : measures)
    if (measure->label == key) return measure;
  return nullptr;
}

MBS_DataObject* MBS_InternalModel::getDataObjectByLabel(const std::string& label) {
  const std::string key = lowerCaseAscii(label);
  for (MBS_DataObject* dataObject : dataObjects)
    if (dataObject != nullptr && dataObject->label == key) return dataObject;
  return nullptr;
}

// Connects a block to the object built from it by comparing identifiers; modifyModelElement and
// getDataModelOfObject both rely on it.
MBS_ModelObject* MBS_InternalModel::getModelObjectOfBlock(IO_DataModelBlock* block) {
  if (block == nullptr) return nullptr;
  if (block->blockType == "Actor") {
    for (std::size_t i = 0; i < actorIdentifiers.size() && i < actors.size(); ++i)
      if (actorIdentifiers[i] == block->uuid) return actors[i];
    return nullptr;
  }
  // Reached by every block type other than "Actor", and the type is not looked at again: the
  // identifier alone decides. A match may still return null, namely for a data object whose
  // construction failed.
  for (std::size_t i = 0; i < dataObjectIdentifiers.size() && i < dataObjects.size(); ++i)
    if (dataObjectIdentifiers[i] == block->uuid) return dataObjects[i];
  return nullptr;
}

// Guards the loops over bodies that index the views without further tests. More views than bodies
// are accepted, fewer are not.
bool MBS_InternalModel::fitsBodies(const MBS_ModelPhysicalDofVector* v) const {
  return v != nullptr && v->wholeVector != nullptr && v->bodyViews.size() >= bodies.size();
}

bool MBS_InternalModel::fitsBodies(const MBS_ModelConstraintDofVector* v) const {
  return v != nullptr && v->innerViews.size() >= bodies.size();
}

void MBS_InternalModel::reserveLockTerms(std::size_t blocks) {
  // Once a place has been taken, a further reserve could move the arrays and leave the locks with
  // dangling pointers, so later calls change nothing.
  if (!transFixTerms.empty() || !rotFixTerms.empty()) return;
  // a block makes at most three locks of each kind; the arrays keep their places from here on:
  // the locks point into them
  transFixTerms.reserve(3 * blocks);
  // For two blocks this gives 6 places for each kind of lock, and lockColumns gets room for the
  // values of all 12.
  rotFixTerms.reserve(3 * blocks);
  lockColumns.reserve(3 * blocks *
                      (MBS_RiBo_RiBo_TransFix::columnCount + MBS_RiBo_RiBo_RotFix::columnCount));
}

namespace {

// one more zeroed place in store and count zeroed columns, when both fit into the reserved
// places; nulls otherwise
template <class Terms>
void takePlaces(std::vector<Terms>& store, std::vector<double>& columns, unsigned count,
                Terms** terms, double** values) {
  *terms = nullptr;
  *values = nullptr;
  // Growing past the capacity would reallocate and invalidate the pointers handed out earlier.
  // Both limits are tested before either array changes, so a refused request takes nothing.
  if (store.size() == store.capacity() || columns.size() + count > columns.capacity()) return;
  store.emplace_back();
  columns.resize(columns.size() + count, 0.0);
  *terms = &store.back();
  *values = columns.data() + columns.size() - count;
}

}  // namespace

// Both overloads draw their values from the same lockColumns, so the values of the two kinds lie
// there in the order in which the locks were made.
void MBS_InternalModel::takeLockPlaces(MBS_RiBo_RiBo_TransFix_ResidualTerms** terms,
                                       double** columns) {
  takePlaces(transFixTerms, lockColumns, MBS_RiBo_RiBo_TransFix::columnCount, terms, columns);
}

void MBS_InternalModel::takeLockPlaces(MBS_RiBo_RiBo_RotFix_ResidualTerms** terms,
                                       double** columns) {
  takePlaces(rotFixTerms, lockColumns, MBS_RiBo_RiBo_RotFix::columnCount, terms, columns);
}

// Undoes the latest takeLockPlaces. Because lockColumns is shared, its tail belongs to the lock
// that took places last, whatever its kind; the call must therefore come before another lock takes
// places, and must name the right kind. With no place of that kind taken, nothing happens.
void MBS_InternalModel::giveBackLockPlaces(bool translational) {
  if (translational ? transFixTerms.empty() : rotFixTerms.empty()) return;
  if (translational)
    transFixTerms.pop_back();
  else
    rotFixTerms.pop_back();
  const unsigned count =
      translational ? MBS_RiBo_RiBo_TransFix::columnCount : MBS_RiBo_RiBo_RotFix::columnCount;
  // Shrinking keeps the capacity, so the freed values can be taken again and the remaining ones do
  // not move.
  lockColumns.resize(lockColumns.size() - count);
}

// ---- administration ----

void MBS_InternalModel::resetModel() {
  // only the angle measures count turns and only the time motions have a run-in; the calls
  // do nothing on the others
  for (MBS_Measure* measure : measures) measure->resetTurnCounter();
  for (MBS_ExtConstraint* constraint : externalConstraints) constraint->recomputeRunIn();
}

MBS_GlobalModelMatrix* MBS_InternalModel::createModelRelatedMatrix(
    unsigned blockRows, unsigned blockCols, std::vector<unsigned>* kinds,
    std::vector<unsigned>* rowBlocks, std::vector<unsigned>* colBlocks,
    std::vector<double>* scalings, bool modifiedHHT) {
  auto* matrix = new MBS_GlobalModelMatrix(this, blockRows, blockCols, kinds, rowBlocks, colBlocks,
                                           scalings, modifiedHHT);
  // The caller receives either a valid matrix, which it then owns, or null.
  if (!matrix->isValid()) {
    delete matrix;
    return nullptr;
  }
  return matrix;
}

MBS_ResultFileManager* MBS_InternalModel::createResultFileManager(IO_DataModelBlock* settings) {
  return new MBS_ResultFileManager(this, outputManager, settings);
}

void MBS_InternalModel::modifyModelElement(IO_DataModelBlock* block) {
  MBS_ModelObject* object = getModelObjectOfBlock(block);
  // A block without a matching object is ignored without an error text.
  if (object != nullptr) object->modifyModelElement(block);
}

void MBS_InternalModel::getDataModelOfObject(MBS_ModelPhysicalDofVector* q,
                                             IO_DataModelBlock* block) {
  MBS_ModelObject* object = getModelObjectOfBlock(block);
  if (object != nullptr) object->getDataModelOfObject(q, block);
}

// ---- measures ----

double MBS_InternalModel::getMeasureValueByLabel(std::string* label) {
  if (label == nullptr) return 0.0;
  const MBS_Measure* measure = getMeasureByLabel(*label);
  // This is the value stored in the measure; nothing is evaluated here. An unknown label gives
  // 0.0, which a caller cannot tell from a measured zero.
  return measure != nullptr ? measure->value : 0.0;
}

double MBS_InternalModel::getMeasureValue(unsigned index) {
  return index < measures.size() ? measures[index]->value : 0.0;
}

void MBS_InternalModel::getMeasure_q(std::string* label, double t, MBS_ModelPhysicalDofVector* q,
                                     MBS_ModelPhysicalDofVector* qd,
                                     MBS_ModelPhysicalDofVector* qdd,
                                     MBS_ModelConstraintDofVector* lambda, unsigned bodyIndex,
                                     double* out) {
  // On any of these conditions, and for an unknown label, out keeps its old content. Otherwise it
  // must have room for all coordinates of the body.
  if (label == nullptr || out == nullptr || bodyIndex >= bodies.size()) return;
  MBS_Measure* measure = getMeasureByLabel(*label);
  if (measure == nullptr) return;
  const MBS_Body* body = bodies[bodyIndex];
  const unsigned n = body->numTransDof + body->numRotDof + body->numFlexDof;
  // one row over the body's 3 + 4 + n coordinates
  MBM_GeneralDenseMatrix row(1, n, 0.0);
  measure->getMeasure_q(t, q, qd, qdd, lambda, bodyIndex, &row);
  // The matrix starts at zero, so coordinates the measure does not write come out as 0. With a
  // single row, entry j is simply data[j].
  for (unsigned j = 0; j < n; ++j) out[j] = row.data[j];
}

void MBS_InternalModel::getMeasureLabel(unsigned index, std::string* out) {
  if (out == nullptr) return;
  *out = index < measures.size() ? measures[index]->label : std::string();
}

// ---- initial and modal data ----

void MBS_InternalModel::copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                                             MBS_ModelPhysicalDofVector* qd) {
  // Both vectors are tested before the first body writes, so a mismatch leaves both untouched
  // rather than partly filled.
  if (!fitsBodies(q) || !fitsBodies(qd)) return;
  for (MBS_Body* body : bodies) body->copyInitialDataIntoPhysicalDofVector(q, qd);
}

void MBS_InternalModel::getOmegaOfFlexDof(unsigned bodyIndex, MBM_DenseStandAloneVector* out) {
  if (out == nullptr || bodyIndex >= bodies.size()) return;
  const auto* body = dynamic_cast<const MBS_FlexBody_Full*>(bodies[bodyIndex]);
  // The cast gives null for a body of another kind; out is then left as it was, as it is when the
  // frequencies are absent.
  if (body == nullptr || body->flexParameter == nullptr || !body->flexParameter->angularFrequencies)
    return;
  const MBM_DenseStandAloneVector& omega = *body->flexParameter->angularFrequencies;
  // An output vector that already has the right size keeps its storage.
  if (out->size != omega.size) out->allocate(omega.size, 0.0);
  std::copy(omega.data, omega.data + omega.size, out->data);
}

// ---- counts and identifiers ----

unsigned MBS_InternalModel::getNumOfTransDofOfBody(unsigned i) const {
  // An index past the end gives 0 here and in the similar counts below, so callers may ask without
  // a test of their own.
  return i < bodies.size() ? bodies[i]->numTransDof : 0u;
}

unsigned MBS_InternalModel::getNumOfRotDofOfBody(unsigned i) const {
  return i < bodies.size() ? bodies[i]->numRotDof : 0u;
}

unsigned MBS_InternalModel::getNumOfFlexDofOfBody(unsigned i) const {
  return i < bodies.size() ? bodies[i]->numFlexDof : 0u;
}

unsigned MBS_InternalModel::getNumOfInnerConstraintDofOfBody(unsigned i) const {
  return i < bodies.size() ? bodies[i]->numInnerConstraintDof : 0u;
}

unsigned MBS_InternalModel::getNumOfExternalConstraints() const {
  return static_cast<unsigned>(externalConstraints.size());
}

unsigned MBS_InternalModel::getNumOfConstraintDofOfConstraint(unsigned i) const {
  return i < externalConstraints.size() ? externalConstraints[i]->numOfConstraintEquations : 0u;
}

std::string MBS_InternalModel::getConstraintID(unsigned i) const {
  return i < externalConstraints.size() ? externalConstraints[i]->identifier : std::string();
}

// Gathers one line of error text per affected rigid body; an empty result means that none was
// found.
std::string MBS_InternalModel::describeSingularMassMatrices() const {
  std::string text;
  for (const MBS_Body* body : bodies) {
    if (body == nullptr || !body->isRigidBody() || body->parameter == nullptr) continue;
    double inertia[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    body->parameter->getInertiaComponents(inertia);
    const double mass = body->parameter->getMass();
    // Exact zeros are meant, small values pass. A body with mass 2 and inertia 1, 1, 0 is
    // reported, since a single zero among the four numbers is enough.
    if (mass != 0.0 && inertia[0] != 0.0 && inertia[1] != 0.0 && inertia[2] != 0.0) continue;
    std::ostringstream line;
    // Keeps the decimal point and the digit grouping of the numbers independent of the global
    // locale.
    line.imbue(std::locale::classic());
    line << "ERROR: The mass matrix of body <" << body->name << "> is singular (mass " << mass
         << ", inertia " << inertia[0] << ", " << inertia[1] << ", " << inertia[2]
         << "): a body without mass or inertia needs constraints on every coordinate that "
            "lacks it!\n";
    text += line.str();
  }
  return text;
}

unsigned MBS_InternalModel::getNumOfExternalForces() const {
  return static_cast<unsigned>(forces.size());
}

unsigned MBS_InternalModel::getNumOfMeasures() const {
  return static_cast<unsigned>(measures.size());
}

unsigned MBS_InternalModel::getNumOfDataObjects() const {
  return static_cast<unsigned>(dataObjects.size());
}

unsigned MBS_InternalModel::getNumOfBodies() const { return static_cast<unsigned>(bodies.size()); }

unsigned MBS_InternalModel::getNumOfFlexBodies() const {
  return static_cast<unsigned>(std::count_if(bodies.begin(), bodies.end(),
                                             [](const MBS_Body* b) { return !b->isRigidBody(); }));
}

unsigned MBS_InternalModel::getNumOfZeroInertiaRigidBodies() const {
  return static_cast<unsigned>(std::count_if(
      bodies.begin(), bodies.end(), [](const MBS_Body* b) { return b->isZeroInertiaRigidBody(); }));
}

unsigned MBS_InternalModel::getNumOfActors() const { return static_cast<unsigned>(actors.size()); }

// The question also moves the actors, since each one asked may advance its target by a step.
// Stopping at the first unfinished actor makes them move one after the other: the second stands
// still until the first has reached its goal, then starts in that same call. Without actors the
// answer is true.
bool MBS_InternalModel::isFinalStateReached() {
  bool reached = true;
  for (MBS_Actor* actor : actors) {
    reached = actor->isFinalStateReached();
    if (!reached) break;
  }
  return reached;
}

// ---- result-file rows ----

void MBS_InternalModel::getCurrentStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                                       std::vector<double*>* rows) {
  if (rows == nullptr || !fitsBodies(q)) return;
  for (unsigned i = 0; i < bodies.size() && i < rows->size(); ++i) {
    double* row = (*rows)[i];
    const MBM_DenseSubVector* r = part(q, i, T);
    MBS_BodyCommons* commons = bodies[i]->commons;
    // A row that cannot be filled is skipped and keeps its old content. The others must hold 12
    // doubles: position, then matrix.
    if (row == nullptr || r == nullptr || r->size < 3 || commons == nullptr) continue;
    std::copy(r->data, r->data + 3, row);
    // The matrix has to be brought to this q before it is copied, otherwise the row could pair the
    // position with a rotation from another state.
    commons->updateRotationMatrix(q);
    // A column by column: A11, A21, A31, A12, ...
    std::copy(commons->A.data, commons->A.data + 9, row + 3);
  }
}

void MBS_InternalModel::getCurrentMeasureResultFileBlock(MBS_ModelPhysicalDofVector*,
                                                         std::vector<double*>* rows) {
  // The vector is not used: the rows take the values already stored in the measures, so these must
  // have been updated for the state being written.
  if (rows == nullptr) return;
  for (unsigned i = 0; i < measures.size() && i < rows->size(); ++i)
    if ((*rows)[i] != nullptr) (*rows)[i][0] = measures[i]->value;
}

void MBS_InternalModel::getCurrentConstraintStateResultFileBlock(MBS_ModelPhysicalDofVector* q,
                                                                 std::vector<double*>* rows) {
  if (rows == nullptr || !fitsBodies(q)) return;
  for (std::size_t j = 0; j < constraintStates.size() && j < rows->size(); ++j) {
    double* row = (*rows)[j];
    if (row == nullptr) continue;
    const MBS_ExtConstraint* constraint = constraintStates[j];
    // The frame is carried by the constraint's first body alone; its local location and
    // orientation are given relative to that body.
    const MBS_Body* body = constraint != nullptr ? constraint->bodies[0] : nullptr;
    // The 0 is only a filler for a missing body, as both lookups below are then skipped.
    const unsigned b = body != nullptr ? body->bodyIndex : 0u;
    const MBM_DenseSubVector* rv = body != nullptr ? part(q, b, T) : nullptr;
    const MBM_DenseSubVector* ev = body != nullptr ? part(q, b, R) : nullptr;
    if (rv == nullptr || ev == nullptr || rv->size < 3 || ev->size < 4 ||
        body->commons == nullptr) {
      // Unlike a null row, which is passed over, a row without a usable body gets defined numbers.
      writeIdentityFrame(row);
      continue;
    }
    const double* r = rv->data;
    // The expressions below give a rotation matrix when the squares of these four add up to 1; (1,
    // 0, 0, 0) gives the identity.
    const double e0 = ev->data[0], e1 = ev->data[1], e2 = ev->data[2], e3 = ev->data[3];
    // A(e), column-major
    const double A[9] = {1.0 - 2.0 * (e2 * e2 + e3 * e3), 2.0 * (e1 * e2 + e0 * e3),
                         2.0 * (e1 * e3 - e0 * e2),       2.0 * (e1 * e2 - e0 * e3),
                         1.0 - 2.0 * (e1 * e1 + e3 * e3), 2.0 * (e2 * e3 + e0 * e1),
                         2.0 * (e1 * e3 + e0 * e2),       2.0 * (e2 * e3 - e0 * e1),
                         1.0 - 2.0 * (e1 * e1 + e2 * e2)};
    // position = r + A(e) u
    const double* u = constraint->localLocation.data;
    // Stored by columns, row i of the matrix is A[i], A[i + 3], A[i + 6]. A quarter turn about z
    // (e0 = e3 = 0.7071) has A[0] = 0 and A[1] = 1, so u = (1, 0, 0) lands at r + (0, 1, 0).
    for (unsigned i = 0; i < 3; ++i)
      row[i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
    // orientation = A_body M, column by column
    body->commons->updateRotationMatrix(q);
    const double* Ab = body->commons->A.data;
    const double* M = constraint->localOrientation.data;
    // All three matrices are stored by columns. For col = 1 and i = 2 the sum Ab[2] M[3] + Ab[5]
    // M[4] + Ab[8] M[5] goes to row[8], behind the three position numbers.
    for (unsigned col = 0; col < 3; ++col)
      for (unsigned i = 0; i < 3; ++i)
        row[3 + 3 * col + i] =
            Ab[i] * M[3 * col] + Ab[i + 3] * M[3 * col + 1] + Ab[i + 6] * M[3 * col + 2];
  }
}
