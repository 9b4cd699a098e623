#include "MBS_InternalModel.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_Actor.h"
#include "MBS_Body.h"
#include "MBS_BodyBodyConstraint.h"
#include "MBS_BodyCommons.h"
#include "MBS_ConstraintCommons.h"
#include "MBS_DataObject.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExtConstraint.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_Measure.h"
#include "MBS_ModelBuildError.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_Parameter.h"
#include "MBS_ResultFileManager.h"
#include "MBS_SingleBodyConstraint.h"
#include "MBS_FlexBody_Full.h"
#include "MBS_FlexBody_Full_Parameter.h"
#include "MBS_RiBo_PAI_CqT.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "MBS_RigidBody_EulerP_PAI_MassMatrix.h"
#include "MBS_RigidBody_EulerP_PAI_Parameter.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_Spline_1D.h"
#include "MBS_StepFunction.h"
#include "createConstraintFromBlock.h"
#include "createForceFromBlock.h"
#include "createMeasureFromBlock.h"

namespace {

// coordinate groups of a body: translations, Euler parameters, modal coordinates
enum { T = 0, R = 1, F = 2 };

std::string lowerCaseAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void setToZero(MBM_DenseVector* v) {
  if (v != nullptr && v->data != nullptr) std::fill(v->data, v->data + v->size, 0.0);
}

// group k of body b in v, or null
MBM_DenseSubVector* part(MBS_ModelPhysicalDofVector* v, unsigned b, unsigned k) {
  const std::vector<MBM_DenseSubVector*>& views =
      k == T ? v->translationalViews : (k == R ? v->rotationalViews : v->flexibleViews);
  return b < views.size() ? views[b] : nullptr;
}

// y += op(B) x when the block and both parts exist
void addProduct(const MBM_DenseStandAloneMatrix* B, const MBM_DenseVector* x, MBM_DenseVector* y,
                bool transposed) {
  if (B == nullptr || x == nullptr || y == nullptr) return;
  B->matVecMult(*x, *y, transposed, 1.0, 1.0);
}

// out.body(k) += B(X, Y)^T w.body(r)(X) for every block of a piece between row body r and
// column body k
void addTransposedPieceProduct(const MBS_GeneralBodyBodyMatrix* piece, unsigned r, unsigned k,
                               MBS_ModelPhysicalDofVector* w, MBS_ModelPhysicalDofVector* out) {
  if (piece == nullptr) return;
  for (unsigned X = 0; X < 3; ++X)
    for (unsigned Y = 0; Y < 3; ++Y)
      addProduct(piece->blocks[X][Y], part(w, r, X), part(out, k, Y), true);
}

// prefetches the view of body b and the values of the view of body c (c < b), where they exist
void fetchView(const std::vector<MBM_DenseSubVector*>& views, std::size_t b, std::size_t c) {
  if (b < views.size()) __builtin_prefetch(views[b]);
  if (c < views.size() && views[c] != nullptr) __builtin_prefetch(views[c]->data);
}

// the blocks of one type in model order, in one pass over the data model
std::vector<IO_DataModelBlock*> blocksOfType(const IO_DataModel* dataModel,
                                             const std::string& type) {
  std::vector<IO_DataModelBlock*> found;
  const std::size_t n = std::min(dataModel->blockTypes.size(), dataModel->blocks.size());
  for (std::size_t i = 0; i < n; ++i)
    if (dataModel->blockTypes[i] == type) found.push_back(dataModel->blocks[i]);
  return found;
}

// the place of view inside whole, or false when the view lies outside it
bool placeIn(const MBM_DenseVector* view, const MBM_DenseVector* whole, unsigned* start) {
  if (view == nullptr || whole == nullptr || view->data < whole->data ||
      view->data + view->size > whole->data + whole->size)
    return false;
  *start = static_cast<unsigned>(view->data - whole->data);
  return true;
}

// the place in v's whole vector of group kind (T or R) of body b when the group has n entries
bool placeGroup(const MBS_ModelPhysicalDofVector* v, unsigned b, unsigned kind, unsigned n,
                unsigned* start) {
  const std::vector<MBM_DenseSubVector*>& views =
      kind == T ? v->translationalViews : v->rotationalViews;
  return b < views.size() && views[b] != nullptr && views[b]->size == n &&
         placeIn(views[b], v->wholeVector, start);
}

// the slot of terms in store; false when they lie elsewhere
template <class Terms>
bool slotIn(const std::vector<Terms>& store, const Terms* terms, unsigned* slot) {
  const auto at = reinterpret_cast<std::uintptr_t>(terms);
  const auto first = reinterpret_cast<std::uintptr_t>(store.data());
  if (store.empty() || at < first || at >= first + store.size() * sizeof(Terms)) return false;
  *slot = static_cast<unsigned>((at - first) / sizeof(Terms));
  return true;
}

// the place in v's whole vector of constraint index's row when the constraint has one row
bool placeSingleRow(const MBS_ModelConstraintDofVector* v, unsigned index, unsigned* row) {
  return index < v->externalViews.size() && v->externalViews[index] != nullptr &&
         v->externalViews[index]->size == 1 &&
         placeIn(v->externalViews[index], v->wholeVector, row);
}

// The first coordinates of a two-body lock's bodies b1, b2 by place(b, kind, count, &start):
// a translational lock reads each body's translations followed by its Euler parameters
// (first at the translations), a rotational lock the Euler parameters; e1, e2 get the places
// of the Euler parameters.
template <class Place>
bool placeLockBodies(bool translational, unsigned b1, unsigned b2, Place place,
                     unsigned* first1, unsigned* first2, unsigned* e1, unsigned* e2) {
  if (!place(b1, R, 4u, e1) || !place(b2, R, 4u, e2)) return false;
  if (!translational) {
    *first1 = *e1;
    *first2 = *e2;
    return true;
  }
  return place(b1, T, 3u, first1) && place(b2, T, 3u, first2) && *e1 == *first1 + 3 &&
         *e2 == *first2 + 3;
}

void writeIdentityFrame(double* row) {
  static const double frame[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::copy(frame, frame + 12, row);
}

}  // namespace

MBS_InternalModel::MBS_InternalModel(IO_DataModel* dataModel, IO_OutputManager* outputManager)
    : MBS_Model(dataModel, outputManager) {}

MBS_InternalModel::~MBS_InternalModel() {
  for (MBS_Force* force : forces) delete force;
  for (MBS_ExtConstraint* constraint : externalConstraints) delete constraint;
  for (MBS_Measure* measure : measures) delete measure;
  for (MBS_Actor* actor : actors) delete actor;
  for (MBS_Body* body : bodies) delete body;
  for (MBS_DataObject* dataObject : dataObjects) delete dataObject;
}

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
  for (IO_DataModelBlock* block : blocksOfType(dataModel, "Constraint"))
    createConstraintFromBlock(this, block);
  placeLockTerms();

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
    dataObjectIdentifiers.push_back(block->uuid);
    MBS_DataObject* dataObject = nullptr;
    if (block->subName == "Parameter")
      dataObject = new MBS_Parameter(block, this);
    else if (block->subName == "Spline_1D")
      dataObject = new MBS_Spline_1D(block, this);
    else if (block->subName == "StepFunction")
      dataObject = new MBS_StepFunction(block, this);
    else
      throw MBS_ModelBuildError(block->getErrorString() + "ERROR: Type of DataObject: " +
                                block->subName + " not valid!\n");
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
  indexedBodyIdentifiers = 0;
  const std::vector<IO_DataModelBlock*> bodyBlocks = blocksOfType(dataModel, "Body");
  // the counts are kept up to date after every block, summed as the bodies come
  if (!bodyBlocks.empty()) countModelDofs();
  // the rigid bodies' commons keep the terms an evaluation reads and writes one after the
  // other in body order, in one array for the bodies of this build (a body dropped for its
  // error leaves its place to the next)
  constexpr unsigned stored = MBS_RigidBody_EulerP_PAI_Commons::kStoredTerms;
  std::size_t rigidBlocks = 0;
  for (const IO_DataModelBlock* block : bodyBlocks)
    if (block != nullptr && block->subName == "Rigid_EulerParameter_PAI") ++rigidBlocks;
  double* rigidTerms = nullptr;
  if (rigidBlocks > 0) {
    rigidBodyTerms.emplace_back(static_cast<double*>(::operator new[](
        rigidBlocks * stored * sizeof(double), std::align_val_t{64})));
    rigidTerms = rigidBodyTerms.back().get();
  }
  for (IO_DataModelBlock* block : bodyBlocks) {
    if (block == nullptr) continue;
    const unsigned bodyIndex = static_cast<unsigned>(bodies.size());
    MBS_Body* body = nullptr;
    if (block->subName == "Rigid_EulerParameter_PAI") {
      body = new MBS_RigidBody_EulerP_PAI(block, this, bodyIndex, rigidTerms);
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
        appendErrorString(block->getErrorString() + "ERROR: " + body->errorString + "!\n");
        delete body;
      } else {
        bodies.push_back(body);
        bodyIdentifiers.push_back(body->identifier);
        const uint32_t physical = body->numTransDof + body->numRotDof + body->numFlexDof;
        numOfPhysicalDof += physical;
        numOfInnerConstraintDof += body->numInnerConstraintDof;
        numOfAllDof += physical + body->numInnerConstraintDof;
      }
    }
  }
}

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

MBS_Body* MBS_InternalModel::getBodyByID(std::string id) {
  // index what was appended since the last lookup, keeping the first position of an identifier
  if (indexedBodyIdentifiers > bodyIdentifiers.size()) {
    bodyPositionOfID.clear();
    indexedBodyIdentifiers = 0;
  }
  for (; indexedBodyIdentifiers < bodyIdentifiers.size(); ++indexedBodyIdentifiers)
    bodyPositionOfID.emplace(bodyIdentifiers[indexedBodyIdentifiers], indexedBodyIdentifiers);
  const auto found = bodyPositionOfID.find(id);
  if (found != bodyPositionOfID.end() && found->second < bodies.size() &&
      bodyIdentifiers[found->second] == id)
    return bodies[found->second];
  // a miss, or an identifier changed in place since it was indexed: the plain search
  for (std::size_t i = 0; i < bodyIdentifiers.size() && i < bodies.size(); ++i)
    if (bodyIdentifiers[i] == id) return bodies[i];
  return nullptr;
}

MBS_Measure* MBS_InternalModel::getMeasureByLabel(std::string label) {
  const std::string key = lowerCaseAscii(label);
  for (MBS_Measure* measure : measures)
    if (measure->label == key) return measure;
  return nullptr;
}

MBS_DataObject* MBS_InternalModel::getDataObjectByLabel(std::string label) {
  const std::string key = lowerCaseAscii(label);
  for (MBS_DataObject* dataObject : dataObjects)
    if (dataObject != nullptr && dataObject->label == key) return dataObject;
  return nullptr;
}

MBS_ModelObject* MBS_InternalModel::getModelObjectOfBlock(IO_DataModelBlock* block) {
  if (block == nullptr) return nullptr;
  if (block->blockType == "Actor") {
    for (std::size_t i = 0; i < actorIdentifiers.size() && i < actors.size(); ++i)
      if (actorIdentifiers[i] == block->uuid) return actors[i];
    return nullptr;
  }
  for (std::size_t i = 0; i < dataObjectIdentifiers.size() && i < dataObjects.size(); ++i)
    if (dataObjectIdentifiers[i] == block->uuid) return dataObjects[i];
  return nullptr;
}

bool MBS_InternalModel::fitsBodies(const MBS_ModelPhysicalDofVector* v) const {
  return v != nullptr && v->wholeVector != nullptr && v->bodyViews.size() >= bodies.size();
}

bool MBS_InternalModel::fitsBodies(const MBS_ModelConstraintDofVector* v) const {
  return v != nullptr && v->innerViews.size() >= bodies.size();
}

void MBS_InternalModel::placeLockTerms() {
  if (!transFixTerms.empty() || !rotFixTerms.empty()) return;
  std::size_t translational = 0, rotational = 0;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    if (dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint) != nullptr) ++translational;
    if (dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint) != nullptr) ++rotational;
  }
  // the arrays keep their size from here on: the locks point into them
  transFixTerms.resize(translational);
  rotFixTerms.resize(rotational);
  lockColumns.assign(MBS_RiBo_RiBo_TransFix::columnCount * translational +
                         MBS_RiBo_RiBo_RotFix::columnCount * rotational,
                     0.0);
  std::size_t i = 0, j = 0;
  double* columns = lockColumns.data();
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint)) {
      lock->placeTerms(&transFixTerms[i++], columns);
      columns += MBS_RiBo_RiBo_TransFix::columnCount;
    } else if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint)) {
      lock->placeTerms(&rotFixTerms[j++], columns);
      columns += MBS_RiBo_RiBo_RotFix::columnCount;
    }
  }
}

// ---- administration ----

void MBS_InternalModel::resetModel() {
  for (MBS_Measure* measure : measures) {
    const std::string name = measure->getClassName();
    if (name == "MBS_RefFrameMeasureRiBo_Angle" || name == "MBS_RiBoRiBoMeasure_Diff_Angle")
      measure->resetTurnCounter();
  }
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    const std::string name = constraint->getClassName();
    if (name == "MBS_RiBo_Time_Motion" || name == "MBS_RiBo_RiBo_Time_Motion")
      constraint->recomputeRunIn();
  }
}

MBS_GlobalModelMatrix* MBS_InternalModel::createModelRelatedMatrix(
    unsigned blockRows, unsigned blockCols, std::vector<unsigned>* kinds,
    std::vector<unsigned>* rowBlocks, std::vector<unsigned>* colBlocks,
    std::vector<double>* scalings, bool modifiedHHT) {
  auto* matrix = new MBS_GlobalModelMatrix(this, blockRows, blockCols, kinds, rowBlocks, colBlocks,
                                           scalings, modifiedHHT);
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
  if (object != nullptr) object->modifyModelElement(block);
}

void MBS_InternalModel::getDataModelOfObject(MBS_ModelPhysicalDofVector* q,
                                             IO_DataModelBlock* block) {
  MBS_ModelObject* object = getModelObjectOfBlock(block);
  if (object != nullptr) object->getDataModelOfObject(q, block);
}

// ---- state updates ----

void MBS_InternalModel::updateMeasures(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd) {
  for (MBS_Measure* measure : measures) measure->evaluate(t, q, qd, qdd, nullptr);
}

MBS_InternalModel::InnerRowForceTerm MBS_InternalModel::innerRowForceTerm(const MBS_Body* body,
                                                                         unsigned lambdaIndex,
                                                                         unsigned outStart) {
  InnerRowForceTerm inner{{{nullptr, nullptr, nullptr},
                           {body->numTransDof, body->numRotDof, body->numFlexDof},
                           lambdaIndex,
                           outStart,
                           nullptr},
                          false};
  RowForceTerm& term = inner.term;
  const MBS_General_CqT* CqT = body->innerCqT;
  if (CqT == nullptr || body->numInnerConstraintDof != 1) return inner;
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
    if (B == nullptr || term.rows[k] == 0) continue;
    // a column of 3 or 4 rows, whose product the row kernel repeats exactly
    if (B->numCols != 1 || B->numRows != term.rows[k] || (B->numRows != 3 && B->numRows != 4) ||
        B->isDiagonal() || B->isSubMatrix() || B->data == nullptr)
      return inner;
    term.values[k] = B->data;
  }
  inner.plain = true;
  return inner;
}

MBS_InternalModel::BodyForceTerm MBS_InternalModel::bodyForceTerm(MBS_Body* body,
                                                                 unsigned first) {
  BodyForceTerm term{body, first, false, nullptr, nullptr, nullptr, nullptr};
  // the rigid body's terms straight from its commons and mass blocks, which keep their storage
  auto* rigid = dynamic_cast<MBS_RigidBody_EulerP_PAI*>(body);
  if (rigid == nullptr || rigid->commons == nullptr || rigid->massMatrix == nullptr ||
      rigid->numTransDof != 3 || rigid->numRotDof != 4 || rigid->numFlexDof != 0)
    return term;
  const auto* c = static_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(rigid->commons);
  const MBM_DenseStandAloneMatrix* tt = rigid->massMatrix->blocks[0][0];
  const MBM_DenseStandAloneMatrix* rr = rigid->massMatrix->blocks[1][1];
  term.rigid = true;
  term.BTOmegaJ = rigid->isZeroInertia ? nullptr : c->BTOmegaJ.data;
  term.omega = c->omegaBar.data;
  term.massTT = tt != nullptr ? tt->data : nullptr;
  term.massRR = rr != nullptr ? rr->data : nullptr;
  return term;
}

void MBS_InternalModel::FetchList::add(const void* p, std::size_t bytes) {
  if (p == nullptr || bytes == 0) return;
  constexpr std::uintptr_t line = 64;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(line - 1);
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes - 1) & ~(line - 1);
  for (std::uintptr_t a = first; a <= last; a += line) {
    const void* address = reinterpret_cast<const void*>(a);
    if (std::find(lines.begin() + starts.back(), lines.end(), address) == lines.end())
      lines.push_back(address);
  }
}

void MBS_InternalModel::FetchList::addRange(const void* begin, const void* end) {
  const auto* b = static_cast<const char*>(begin);
  const auto* e = static_cast<const char*>(end);
  // a few dozen lines at most: the terms of one object
  if (b != nullptr && e > b && e - b <= 2048) add(b, static_cast<std::size_t>(e - b));
}

void MBS_InternalModel::FetchList::addValues(const MBM_DenseStandAloneMatrix* block) {
  if (block != nullptr) add(block->data, sizeof(double) * block->numRows * block->numCols);
}

void MBS_InternalModel::FetchList::addBlock(const MBM_DenseStandAloneMatrix* block) {
  if (block == nullptr) return;
  add(&block->data, sizeof block->data);
  addValues(block);
}

void MBS_InternalModel::FetchList::addPiece(const MBS_General_CqT* piece) {
  if (piece == nullptr) return;
  add(piece, sizeof(void*) + sizeof piece->blocks);
  add(reinterpret_cast<const char*>(piece) + sizeof(MBS_General_CqT));
  for (const MBM_DenseStandAloneMatrix* block : piece->blocks) addBlock(block);
}

void MBS_InternalModel::FetchList::addPiece(const MBS_GeneralBodyBodyMatrix* piece) {
  if (piece == nullptr) return;
  add(piece, sizeof(void*) + sizeof piece->blocks);
  add(reinterpret_cast<const char*>(piece) + sizeof(MBS_GeneralBodyBodyMatrix));
  for (const auto& row : piece->blocks)
    for (const MBM_DenseStandAloneMatrix* block : row) addBlock(block);
}

void MBS_InternalModel::FetchList::addCommons(const MBS_BodyCommons* commons) {
  if (commons == nullptr) return;
  // the virtual table pointer, the body's index, the block's pointers, the flags and the
  // Euler parameters with their products
  addRange(commons, &commons->ed3x2 + 1);
  add(&commons->omegaBar.data, sizeof(double*));
  add(&commons->Gbar2.data, sizeof(double*));
  // the pointers to the block of terms follow the last view
  add(&commons->externalData2 + 1, 2 * sizeof(double*));
  // the block up to the later terms past 2*G and 2*Gbar(ed), which flexible bodies read
  addRange(commons->A.data, commons->Gbar2T.data);
}

void MBS_InternalModel::FetchList::addLockTerms(const MBS_ExtConstraint* constraint) {
  // a piece reaches the terms through the lock and reads the indices and the body-fixed vectors
  if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_TransFix*>(constraint)) {
    add(lock->termsPointer(), sizeof(void*));
    addRange(lock->terms(), lock->terms()->a);
  } else if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_RotFix*>(constraint)) {
    add(lock->termsPointer(), sizeof(void*));
    addRange(lock->terms(), lock->terms()->u);
  }
}

void MBS_InternalModel::makeEvaluationLists() {
  bodyUpdates.clear();
  bodyUpdateLines.clear();
  unsigned first = 0;
  for (MBS_Body* body : bodies) {
    BodyUpdate update{body->commons, body->parameter, body->massMatrix, body->innerCqT,
                      nullptr,       nullptr,         nullptr,           nullptr,
                      0};
    // the rigid pieces exactly, whose updates the walk calls without their virtual calls
    const bool rigid =
        body->commons != nullptr &&
        typeid(*body->commons) == typeid(MBS_RigidBody_EulerP_PAI_Commons) &&
        body->numRotDof == 4 &&
        (body->massMatrix == nullptr ||
         typeid(*body->massMatrix) == typeid(MBS_RigidBody_EulerP_PAI_MassMatrix)) &&
        (body->innerCqT == nullptr || typeid(*body->innerCqT) == typeid(MBS_RiBo_PAI_CqT));
    if (rigid) {
      update.rigid = static_cast<MBS_RigidBody_EulerP_PAI_Commons*>(body->commons);
      update.rigidTerms = update.rigid->A.data;
      update.rigidMass = static_cast<MBS_RigidBody_EulerP_PAI_MassMatrix*>(body->massMatrix);
      update.rigidInner = static_cast<MBS_RiBo_PAI_CqT*>(body->innerCqT);
      update.eulerParameters = first + body->numTransDof;
      // the pieces whose values the commons' update forms in its block, as they placed them
      // there, are left out of the walk, and so are their objects' lines (the lists, like the
      // residual walk's entries, take the pieces' blocks as they are when the lists are made)
      if (update.rigidMass != nullptr) {
        const MBM_DenseStandAloneMatrix* rr = update.rigidMass->blocks[1][1];
        if (rr == nullptr || (rr->data == update.rigid->massRRValues() &&
                              body->parameter != nullptr && !update.rigid->isZeroMass))
          update.rigidMass = nullptr;
      }
      if (update.rigidInner != nullptr) {
        const MBM_DenseStandAloneMatrix* rot = update.rigidInner->blocks[1];
        if (rot == nullptr || rot->data == update.rigid->innerCqTValues())
          update.rigidInner = nullptr;
      }
    }
    first += body->numTransDof + body->numRotDof + body->numFlexDof;
    bodyUpdates.push_back(update);
    // the walk fetches a rigid commons' lines by their layout
    if (update.rigid == nullptr) bodyUpdateLines.addCommons(body->commons);
    // the rigid pieces write their blocks' values (the rigid parameter is not read)
    const bool massLeftOut = update.rigid != nullptr && update.rigidMass == nullptr;
    const bool innerLeftOut = update.rigid != nullptr && update.rigidInner == nullptr;
    if (const auto* mass = massLeftOut
                               ? nullptr
                               : dynamic_cast<const MBS_RigidBody_EulerP_PAI_MassMatrix*>(
                                     body->massMatrix)) {
      bodyUpdateLines.add(&mass->blocks[1][1], sizeof mass->blocks[1][1]);
      bodyUpdateLines.addRange(&mass->isZeroMass,
                               reinterpret_cast<const char*>(mass) + sizeof *mass);
      bodyUpdateLines.addBlock(mass->blocks[1][1]);
    }
    if (!innerLeftOut) bodyUpdateLines.addPiece(body->innerCqT);
    bodyUpdateLines.endElement();
  }
  constraintPieces.clear();
  pieceLines.clear();
  residualLines.clear();
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    // the virtual table pointer, the commons the base updates (when there is one) and the
    // values of the pieces the constraint forms with its rows; nothing for the locks, whose
    // rows the walk forms from their terms, which lie in order in the model's arrays
    if (dynamic_cast<const MBS_RiBo_RiBo_TransFix*>(constraint) == nullptr &&
        dynamic_cast<const MBS_RiBo_RiBo_RotFix*>(constraint) == nullptr) {
      residualLines.add(constraint);
      if (constraint->commons != nullptr)
        residualLines.add(&constraint->commons, sizeof constraint->commons);
      for (const MBS_General_CqT* piece : constraint->CqTPieces)
        if (piece != nullptr && piece->formedWithRows)
          for (const MBM_DenseStandAloneMatrix* block : piece->blocks)
            residualLines.addValues(block);
    }
    residualLines.endElement();
    for (MBS_General_CqT* piece : constraint->CqTPieces) {
      if (piece == nullptr || piece->formedWithRows) continue;
      constraintPieces.push_back(piece);
      pieceLines.addPiece(piece);
      // the pieces read the terms of their constraint's last residual
      pieceLines.addLockTerms(constraint);
      pieceLines.endElement();
    }
  }
  bodyJacobianUpdates.clear();
  bodyJacobianLines.clear();
  rigidJacobianBodies = true;
  for (const MBS_Body* body : bodies) {
    if (body->commons != nullptr &&
        typeid(*body->commons) != typeid(MBS_RigidBody_EulerP_PAI_Commons))
      rigidJacobianBodies = false;
    bodyJacobianUpdates.push_back({body, body->commons, body->parameter, body->Qvv_q,
                                   body->Qvv_qd, body->MQdd_q, body->CqLi_q, body->innerCqTdT});
    bodyJacobianLines.add(&body->regardVelocityInertiaForcesInsideJacobian);
    bodyJacobianLines.add(body->commons);
    if (body->regardVelocityInertiaForcesInsideJacobian) {
      bodyJacobianLines.addPiece(body->Qvv_q);
      bodyJacobianLines.addPiece(body->Qvv_qd);
    }
    bodyJacobianLines.addPiece(body->MQdd_q);
    bodyJacobianLines.addPiece(body->CqLi_q);
    bodyJacobianLines.addPiece(body->innerCqTdT);
    // J B of the rigid commons, which the pieces read
    if (const auto* rigid = dynamic_cast<const MBS_RigidBody_EulerP_PAI_Commons*>(body->commons)) {
      bodyJacobianLines.add(&rigid->JB.data, sizeof(double*));
      bodyJacobianLines.add(rigid->JB.data, 12 * sizeof(double));
    }
    bodyJacobianLines.endElement();
  }
  constraintJacobianUpdates.clear();
  constraintJacobianLines.clear();
  jacobianStarts.clear();
  jacobianEntriesMade = false;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    jacobianStarts.push_back(constraintJacobianUpdates.size());
    if (constraint->commons != nullptr) {
      constraintJacobianUpdates.push_back({constraint->commons, nullptr, nullptr});
      constraintJacobianLines.add(constraint->commons);
      constraintJacobianLines.endElement();
    }
    for (MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces) {
      if (piece == nullptr) continue;
      constraintJacobianUpdates.push_back({nullptr, piece, nullptr});
      constraintJacobianLines.addPiece(piece);
      constraintJacobianLines.addLockTerms(constraint);
      constraintJacobianLines.endElement();
    }
    for (MBS_General_CqT* piece : constraint->CqTdTPieces) {
      if (piece == nullptr) continue;
      constraintJacobianUpdates.push_back({nullptr, nullptr, piece});
      constraintJacobianLines.addPiece(piece);
      constraintJacobianLines.addLockTerms(constraint);
      constraintJacobianLines.endElement();
    }
  }
  jacobianStarts.push_back(constraintJacobianUpdates.size());
  bodyForceTerms.clear();
  bodyCoordinates = 0;
  innerRowForceTerms.clear();
  innerRows = 0;
  normalizationRows.clear();
  for (MBS_Body* body : bodies) {
    bodyForceTerms.push_back(bodyForceTerm(body, bodyCoordinates));
    innerRowForceTerms.push_back(innerRowForceTerm(body, innerRows, bodyCoordinates));
    if (body->numRotDof >= 4 && body->numInnerConstraintDof > 0)
      normalizationRows.push_back({bodyCoordinates + body->numTransDof, innerRows});
    else
      normalizationRows.push_back({noRow, noRow});
    bodyCoordinates += body->numTransDof + body->numRotDof + body->numFlexDof;
    innerRows += body->numInnerConstraintDof;
  }
  listedBodies = bodies.size();
  listedConstraints = externalConstraints.size();
  evaluationListsMade = true;
  residualEntriesMade = false;
  forceWalkMade = false;
}

void MBS_InternalModel::updateMatricesForEquationOfMotion(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd) {
  if (!fitsBodies(q)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  // the lines of the next body are fetched while this one is updated: a body's update takes
  // long enough, and fetching further ahead only queues more lines behind the same misses
  constexpr std::size_t ahead = 1;
  const std::size_t n = bodyUpdates.size();
  auto fetch = [this, n](std::size_t i) {
    if (i >= n) return;
    const BodyUpdate& body = bodyUpdates[i];
    if (body.rigid != nullptr)
      MBS_RigidBody_EulerP_PAI_Commons::fetchUpdateLines(body.rigid, body.rigidTerms);
    bodyUpdateLines.fetch(i);
  };
  for (std::size_t i = 0; i < ahead; ++i) fetch(i);
  // the rigid bodies read their Euler parameters and rates in the whole vectors when these
  // hold the bodies' coordinates one after the other
  auto fitsWhole = [this](const MBS_ModelPhysicalDofVector* v) {
    return v->wholeVector != nullptr && v->wholeVector->data != nullptr &&
           v->wholeVector->size == bodyCoordinates;
  };
  const bool whole = fitsWhole(q) && (qd == nullptr || (fitsBodies(qd) && fitsWhole(qd)));
  const double* qWhole = whole ? q->wholeVector->data : nullptr;
  const double* qdWhole = whole && qd != nullptr ? qd->wholeVector->data : nullptr;
  // the other updates read them through the vectors' views of body i: the views are fetched
  // four bodies ahead, their values two
  const std::vector<MBM_DenseSubVector*>& eViews = q->rotationalViews;
  const std::vector<MBM_DenseSubVector*>* edViews = qd != nullptr ? &qd->rotationalViews : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    fetch(i + ahead);
    const BodyUpdate& body = bodyUpdates[i];
    if (whole && body.rigid != nullptr) {
      const double* e = qWhole + body.eulerParameters;
      body.rigid->update(body.parameter, e,
                         qdWhole != nullptr ? qdWhole + body.eulerParameters : nullptr);
      if (body.rigidMass != nullptr)
        body.rigidMass->MBS_RigidBody_EulerP_PAI_MassMatrix::update(t, q, qd, qdd, nullptr);
      if (body.rigidInner != nullptr) body.rigidInner->update(e);
      continue;
    }
    fetchView(eViews, i + 4, i + 2);
    if (edViews != nullptr) fetchView(*edViews, i + 4, i + 2);
    if (body.commons != nullptr) body.commons->update(body.parameter, t, q, qd, qdd);
    if (body.massMatrix != nullptr) body.massMatrix->update(t, q, qd, qdd, nullptr);
    if (body.innerCqT != nullptr) body.innerCqT->update(t, q, qd, qdd);
  }
}

void MBS_InternalModel::updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(
    double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
    MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* c) {
  updateMatricesForEquationOfMotion(t, q, qd, qdd);
  updateMeasures(t, q, qd, qdd);
  getAndUpdateConstraints(t, q, qd, qdd, c);
  // the pieces formed with the rows update themselves when no rows were formed
  if (!fitsBodies(q) || !fitsBodies(c))
    for (MBS_ExtConstraint* constraint : externalConstraints)
      for (MBS_General_CqT* piece : constraint->CqTPieces)
        if (piece != nullptr && piece->formedWithRows) piece->update(t, q, qd, qdd);
  if (!evaluationListsFit()) makeEvaluationLists();
  // the pieces' lines a few constraints ahead
  constexpr std::size_t ahead = 8;
  const std::size_t n = constraintPieces.size();
  for (std::size_t i = 0; i < ahead; ++i) pieceLines.fetch(i);
  for (std::size_t i = 0; i < n; ++i) {
    pieceLines.fetch(i + ahead);
    constraintPieces[i]->update(t, q, qd, qdd);
  }
}

void MBS_InternalModel::ConstraintJacobianUpdate::run(double t, MBS_ModelPhysicalDofVector* q,
                                                      MBS_ModelPhysicalDofVector* qd,
                                                      MBS_ModelPhysicalDofVector* qdd,
                                                      MBS_ModelConstraintDofVector* lambda) const {
  if (commons != nullptr)
    commons->updateForJacobian(t, q, qd, qdd, nullptr);
  else if (CqTLe_q != nullptr)
    CqTLe_q->update(t, q, qd, qdd, lambda);
  else
    CqTdT->update(t, q, qd, qdd);
}

void MBS_InternalModel::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  if (!fitsBodies(q)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  formBodyJacobians(0, bodyJacobianUpdates.size(), t, q, qd, qdd, lambda);
  for (MBS_Force* force : forces) force->updateMatricesForJacobian(t, q, qd, qdd);
  if (prepareJacobianEntries(q, qd, lambda)) {
    formEntryJacobians(0, jacobianEntries.size(), t, q, qd, qdd, lambda);
    return;
  }
  // the lines of the constraints' pieces a few ahead
  constexpr std::size_t piecesAhead = 8;
  const std::size_t n = constraintJacobianUpdates.size();
  for (std::size_t i = 0; i < piecesAhead; ++i) constraintJacobianLines.fetch(i);
  for (std::size_t i = 0; i < n; ++i) {
    constraintJacobianLines.fetch(i + piecesAhead);
    constraintJacobianUpdates[i].run(t, q, qd, qdd, lambda);
  }
}

void MBS_InternalModel::formBodyJacobians(std::size_t first, std::size_t end, double t,
                                          MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd,
                                          MBS_ModelConstraintDofVector* lambda) {
  // the lines of the bodies a few ahead
  constexpr std::size_t bodiesAhead = 2;
  if (first == 0)
    for (std::size_t i = 0; i < bodiesAhead; ++i) bodyJacobianLines.fetch(i);
  for (std::size_t i = first; i < end; ++i) {
    bodyJacobianLines.fetch(i + bodiesAhead);
    const BodyJacobianUpdate& body = bodyJacobianUpdates[i];
    if (body.commons != nullptr) body.commons->updateForJacobian(body.parameter, t, q, qd, qdd);
    if (body.body->regardVelocityInertiaForcesInsideJacobian) {
      if (body.Qvv_q != nullptr) body.Qvv_q->update(t, q, qd, qdd, nullptr);
      if (body.Qvv_qd != nullptr) body.Qvv_qd->update(t, q, qd, qdd, nullptr);
    }
    if (body.MQdd_q != nullptr) body.MQdd_q->update(t, q, qd, qdd, nullptr);
    if (body.CqLi_q != nullptr) body.CqLi_q->update(t, q, qd, qdd, lambda);
    if (body.innerCqTdT != nullptr) body.innerCqTdT->update(t, q, qd, qdd);
  }
}

bool MBS_InternalModel::prepareJacobianEntries(MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector* qd,
                                               MBS_ModelConstraintDofVector* lambda) {
  const MBM_DenseStandAloneVector* qWhole = q->wholeVector;
  const MBM_DenseStandAloneVector* qdWhole = qd != nullptr ? qd->wholeVector : nullptr;
  const MBM_DenseStandAloneVector* lWhole = lambda != nullptr ? lambda->wholeVector : nullptr;
  if (qWhole == nullptr || qdWhole == nullptr || lWhole == nullptr) return false;
  const std::size_t n = externalConstraints.size();
  const VectorLayout layout{n, bodies.size(), lambda->externalViews.size(), q->bodyViews.size(),
                            lWhole->size, qWhole->size};
  const VectorLayout ratesLayout{n, bodies.size(), 0, qd->bodyViews.size(), 0, qdWhole->size};
  if (!jacobianEntriesMade || !(layout == jacobianLayout) ||
      !(ratesLayout == jacobianRatesLayout)) {
    makeJacobianEntries(q, qd, lambda);
    jacobianLayout = layout;
    jacobianRatesLayout = ratesLayout;
    jacobianEntriesMade = true;
  }
  // each body's rotation matrix formed once for the locks
  const double* x = qWhole->data;
  double* rotations = bodyRotations.data();
  for (const RotatedBody& rotated : jacobianRotatedBodies)
    MBS_EulerParameterForms::rotationMatrix(x + rotated.eulerParameters,
                                            rotations + 9 * rotated.body);
  return true;
}

void MBS_InternalModel::formEntryJacobians(std::size_t first, std::size_t end, double t,
                                           MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector* qdd,
                                           MBS_ModelConstraintDofVector* lambda) {
  // the locks straight from their terms and the whole vectors, the others through their
  // updates
  const double* x = q->wholeVector->data;
  const double* xd = qd->wholeVector->data;
  const double* l = lambda->wholeVector->data;
  const double* rotations = bodyRotations.data();
  constexpr std::size_t entriesAhead = 2;
  if (first == 0)
    for (std::size_t i = 0; i < entriesAhead; ++i) jacobianEntryLines.fetch(i);
  for (std::size_t i = first; i < end; ++i) {
    jacobianEntryLines.fetch(i + entriesAhead);
    const JacobianEntry& entry = jacobianEntries[i];
    switch (entry.kind) {
      case transFix: {
        const MBS_RiBo_RiBo_TransFix::ResidualTerms& terms = transFixTerms[entry.slot];
        MBS_RiBo_RiBo_TransFix::formJacobian(
            terms, x + entry.first1, x + entry.first1 + 3, rotations + 9 * terms.bodyIndex1,
            x + entry.first2, x + entry.first2 + 3, rotations + 9 * terms.bodyIndex2,
            xd + entry.first1, xd + entry.first1 + 3, xd + entry.first2, xd + entry.first2 + 3,
            l[entry.multiplier], transFixBlocks[entry.slot]);
        break;
      }
      case rotFix: {
        const MBS_RiBo_RiBo_RotFix::ResidualTerms& terms = rotFixTerms[entry.slot];
        MBS_RiBo_RiBo_RotFix::formJacobian(terms, x + entry.first1,
                                           rotations + 9 * terms.bodyIndex1, x + entry.first2,
                                           rotations + 9 * terms.bodyIndex2, xd + entry.first1,
                                           xd + entry.first2, l[entry.multiplier],
                                           rotFixBlocks[entry.slot]);
        break;
      }
      default:
        for (std::size_t k = jacobianStarts[i]; k < jacobianStarts[i + 1]; ++k)
          constraintJacobianUpdates[k].run(t, q, qd, qdd, lambda);
    }
  }
}

namespace {

// bodies per part of the Jacobian walk: the pieces of a part and of its neighbours stay in
// the core's cache (1 MB) until they are summed
constexpr std::size_t bodiesPerJacobianPart = 16;

}  // namespace

std::size_t MBS_InternalModel::beginJacobianParts(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  partsWalk = {};
  // the pieces of bodies, forces and constraints read no other piece of the walk when every
  // body is rigid (an empty commons update): the forces form theirs first, the others in parts
  // a single part would only add the bookkeeping
  if (!fitsBodies(q) || bodies.size() <= bodiesPerJacobianPart) return 0;
  if (!evaluationListsFit()) makeEvaluationLists();
  if (!rigidJacobianBodies) return 0;
  if (!prepareJacobianEntries(q, qd, lambda)) return 0;
  const std::size_t parts = (bodies.size() + bodiesPerJacobianPart - 1) / bodiesPerJacobianPart;
  if (parts != partsMadeFor || externalConstraints.size() != partsConstraints) {
    partsMadeFor = parts;
    partsConstraints = externalConstraints.size();
    ++partsLayout;
  }
  for (MBS_Force* force : forces) force->updateMatricesForJacobian(t, q, qd, qdd);
  partsWalk = {t, q, qd, qdd, lambda, parts};
  return parts;
}

void MBS_InternalModel::formJacobianPart(std::size_t k) {
  const JacobianWalk& w = partsWalk;
  if (k >= w.parts) return;
  const std::size_t nBodies = bodyJacobianUpdates.size();
  const std::size_t m = jacobianEntries.size();
  formBodyJacobians(std::min(nBodies, k * bodiesPerJacobianPart),
                    std::min(nBodies, (k + 1) * bodiesPerJacobianPart), w.t, w.q, w.qd, w.qdd,
                    w.lambda);
  formEntryJacobians(k * m / w.parts, (k + 1) * m / w.parts, w.t, w.q, w.qd, w.qdd, w.lambda);
}

std::size_t MBS_InternalModel::jacobianPartOfBody(std::size_t b) const {
  return b / bodiesPerJacobianPart;
}

std::size_t MBS_InternalModel::jacobianPartOfConstraint(std::size_t j) const {
  // part k forms the constraints [k m / P, (k + 1) m / P)
  const std::size_t m = jacobianEntries.size(), parts = partsWalk.parts;
  if (parts == 0 || j >= m) return parts;
  std::size_t k = j * parts / m;
  while (k > 0 && k * m / parts > j) --k;
  while ((k + 1) * m / parts <= j) ++k;
  return k;
}

void MBS_InternalModel::makeJacobianEntries(const MBS_ModelPhysicalDofVector* q,
                                            const MBS_ModelPhysicalDofVector* qd,
                                            const MBS_ModelConstraintDofVector* lambda) {
  jacobianEntries.clear();
  jacobianEntryLines.clear();
  transFixBlocks.assign(transFixTerms.size(), {});
  rotFixBlocks.assign(rotFixTerms.size(), {});
  // group kind of body b at the same place in q and qd
  auto placeBoth = [q, qd](unsigned b, unsigned kind, unsigned count, unsigned* start) {
    unsigned rates = 0;
    return placeGroup(q, b, kind, count, start) && placeGroup(qd, b, kind, count, &rates) &&
           rates == *start;
  };
  // per body read by an entry the place of its Euler parameters
  std::vector<unsigned> eulerParameters(bodies.size(), noRow);
  for (std::size_t i = 0; i < externalConstraints.size(); ++i) {
    MBS_ExtConstraint* constraint = externalConstraints[i];
    JacobianEntry entry{ownCall, 0, 0, 0, 0};
    unsigned row = 0, r1 = 0, p1 = 0, r2 = 0, p2 = 0, slot = 0;
    if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint)) {
      const MBS_RiBo_RiBo_TransFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      MBS_RiBo_RiBo_TransFix::JacobianBlocks blocks{};
      // each body's translations followed by its Euler parameters
      if (slotIn(transFixTerms, terms, &slot) && b1 < bodies.size() && b2 < bodies.size() &&
          lock->jacobianBlocks(&blocks) && placeSingleRow(lambda, terms->constraintIndex, &row) &&
          placeLockBodies(true, b1, b2, placeBoth, &r1, &r2, &p1, &p2)) {
        entry = {transFix, row, r1, r2, slot};
        transFixBlocks[slot] = blocks;
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
        const std::size_t sizes[12] = {12, 12, 16, 12, 16, 12, 16, 16, 3, 4, 3, 4};
        double* const values[12] = {blocks.tr11, blocks.rt11, blocks.rr11, blocks.rt12,
                                    blocks.rr12, blocks.tr21, blocks.rr21, blocks.rr22,
                                    blocks.t1,   blocks.r1,   blocks.t2,   blocks.r2};
        for (int k = 0; k < 12; ++k) jacobianEntryLines.add(values[k], sizes[k] * sizeof(double));
      }
    } else if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint)) {
      const MBS_RiBo_RiBo_RotFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      MBS_RiBo_RiBo_RotFix::JacobianBlocks blocks{};
      if (slotIn(rotFixTerms, terms, &slot) && b1 < bodies.size() && b2 < bodies.size() &&
          lock->jacobianBlocks(&blocks) && placeSingleRow(lambda, terms->constraintIndex, &row) &&
          placeLockBodies(false, b1, b2, placeBoth, &r1, &r2, &p1, &p2)) {
        entry = {rotFix, row, p1, p2, slot};
        rotFixBlocks[slot] = blocks;
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
        const std::size_t sizes[6] = {16, 16, 16, 16, 4, 4};
        double* const values[6] = {blocks.rr11, blocks.rr12, blocks.rr21,
                                   blocks.rr22, blocks.r1,   blocks.r2};
        for (int k = 0; k < 6; ++k) jacobianEntryLines.add(values[k], sizes[k] * sizeof(double));
      }
    }
    if (entry.kind == ownCall)
      for (std::size_t k = constraintJacobianLines.starts[jacobianStarts[i]];
           k < constraintJacobianLines.starts[jacobianStarts[i + 1]]; ++k)
        jacobianEntryLines.add(constraintJacobianLines.lines[k]);
    jacobianEntryLines.endElement();
    jacobianEntries.push_back(entry);
  }
  jacobianRotatedBodies.clear();
  for (unsigned b = 0; b < bodies.size(); ++b)
    if (eulerParameters[b] != noRow) jacobianRotatedBodies.push_back({eulerParameters[b], b});
  if (bodyRotations.size() < 9 * bodies.size()) bodyRotations.assign(9 * bodies.size(), 0.0);
}

void MBS_InternalModel::makeStepLists() {
  steppedConstraints.clear();
  timeDependentConstraints.clear();
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    if (constraint->usesTimeOfLastSuccessfulStep()) steppedConstraints.push_back(constraint);
    if (constraint->dependsExplicitlyOnTime()) timeDependentConstraints.push_back(constraint);
  }
  listedStepConstraints = externalConstraints.size();
  stepListsMade = true;
}

void MBS_InternalModel::setTimeOfLastSuccessfulStep(double t) {
  // the bodies' lines a few ahead: the object's start (its virtual table pointer) and the time
  constexpr std::size_t ahead = 8;
  const std::size_t n = bodies.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n) {
      const MBS_Body* next = bodies[i + ahead];
      __builtin_prefetch(next);
      __builtin_prefetch(&next->timeOfLastSuccessfulStep, 1);
    }
    bodies[i]->setTimeOfLastSuccessfulStep(t);
  }
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : steppedConstraints)
    constraint->setTimeOfLastSuccessfulStep(t);
  for (MBS_Force* force : forces) force->setTimeOfLastSuccessfulStep(t);
}

void MBS_InternalModel::updateForKinematicSolverAndComputeBbar(MBS_ModelPhysicalDofVector* q,
                                                               MBS_ModelPhysicalDofVector* bbar,
                                                               MBS_ModelConstraintDofVector* c) {
  if (!fitsBodies(q)) return;
  if (bbar != nullptr && !fitsBodies(bbar)) return;
  for (MBS_Body* body : bodies) {
    // time 0; the positions stand in for the velocities
    if (body->commons != nullptr) body->commons->update(body->parameter, 0.0, q, q, nullptr);
    if (body->innerCqT != nullptr) body->innerCqT->update(0.0, q, nullptr, nullptr);
    if (body->ABar4KinSolver != nullptr)
      body->ABar4KinSolver->update(0.0, q, nullptr, nullptr, nullptr);
    body->updateForKinematicSolver(q, bbar);
  }
  getAndUpdateConstraints(0.0, q, nullptr, nullptr, c);
  for (MBS_ExtConstraint* constraint : externalConstraints)
    for (MBS_General_CqT* piece : constraint->CqTPieces)
      if (piece != nullptr) piece->update(0.0, q, nullptr, nullptr);
}

// ---- force vectors ----

void MBS_InternalModel::getAccInertiaForces(MBS_ModelPhysicalDofVector* x,
                                            MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(x) || !fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getAccInertiaForces(x, out);
}

void MBS_InternalModel::getVelInertiaForces(MBS_ModelPhysicalDofVector* q,
                                            MBS_ModelPhysicalDofVector* qd,
                                            MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getVelInertiaForces(q, qd, out);
}

void MBS_InternalModel::getElasticForces(MBS_ModelPhysicalDofVector* q,
                                         MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getElasticForces(q, out);
}

void MBS_InternalModel::getDampingForces(MBS_ModelPhysicalDofVector* qd,
                                         MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getDampingForces(qd, out);
}

void MBS_InternalModel::getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                                            MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  // the pieces' plain columns straight from the whole vectors when they are laid out as listed
  bool whole = false;
  if (lambda != nullptr && lambda->wholeVector != nullptr && fitsBodies(lambda)) {
    if (!evaluationListsFit()) makeEvaluationLists();
    whole = lambda->getNumOfInternalConstraints() == innerRows &&
            out->wholeVector->size == bodyCoordinates;
  }
  if (whole) {
    makeRowForceTermsFor(lambda, out);
    if (!forceWalkMade) makeForceWalk();
    if (!forceWalk.empty()) {
      addForceWalk(lambda->wholeVector->data, out->wholeVector->data);
      return;
    }
  }
  setToZero(out->wholeVector);
  if (lambda == nullptr) return;
  if (fitsBodies(lambda)) {
    if (!evaluationListsFit()) makeEvaluationLists();
    const double* l = whole ? lambda->wholeVector->data : nullptr;
    double* o = out->wholeVector->data;
    // out.body(k) = C_q^T(k) lambda_inner(b), k = t, r, f
    for (unsigned b = 0; b < bodies.size(); ++b) {
      const InnerRowForceTerm& inner = innerRowForceTerms[b];
      if (whole && inner.plain) {
        const RowForceTerm& term = inner.term;
        MBS_ExtConstraint::addRowForces(term.values, term.rows, l[term.lambdaIndex],
                                        o + term.outStart);
        continue;
      }
      const MBS_General_CqT* CqT = bodies[b]->innerCqT;
      if (CqT == nullptr) continue;
      for (unsigned k = 0; k < 3; ++k) addProduct(CqT->blocks[k], lambda->innerViews[b],
                                                  part(out, b, k), false);
    }
  }
  if (lambda->wholeVector == nullptr) {
    for (MBS_ExtConstraint* constraint : externalConstraints)
      constraint->getConstraintForces(lambda, out);
    return;
  }
  makeRowForceTermsFor(lambda, out);
  // one walk in list order; the pieces' columns are fetched a few steps ahead
  const double* l = lambda->wholeVector->data;
  double* o = out->wholeVector->data;
  const std::size_t n = rowForceSteps.size();
  constexpr std::size_t ahead = 8;
  std::size_t general = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n && rowForceSteps[i + ahead].values != nullptr) {
      const double* next = rowForceSteps[i + ahead].values;
      __builtin_prefetch(next);
      __builtin_prefetch(next + rowForceSteps[i + ahead].count - 1);
    }
    const RowForceStep& step = rowForceSteps[i];
    if (step.values != nullptr) {
      const double* b = step.values;
      const double lambda0 = l[step.lambdaIndex];
      double* x = o + step.outStart;
      if (step.count == 7) {
        for (int k = 0; k < 7; ++k) x[k] += b[k] * lambda0;
      } else {
        for (int k = 0; k < 4; ++k) x[k] += b[k] * lambda0;
      }
      continue;
    }
    const RowForceTerm& term = rowForceTerms[general++];
    if (term.constraint != nullptr)
      term.constraint->getConstraintForces(lambda, out);
    else
      MBS_ExtConstraint::addRowForces(term.values, term.rows, l[term.lambdaIndex], o + term.outStart);
  }
}

void MBS_InternalModel::makeRowForceTermsFor(MBS_ModelConstraintDofVector* lambda,
                                             MBS_ModelPhysicalDofVector* out) {
  const VectorLayout layout{externalConstraints.size(), bodies.size(),
                            lambda->externalViews.size(),  out->bodyViews.size(),
                            lambda->wholeVector->size,     out->wholeVector->size};
  if (rowForceTermsMade && layout == rowForceLayout) return;
  makeRowForceTerms(lambda, out);
  rowForceLayout = layout;
  rowForceTermsMade = true;
  forceWalkMade = false;
}

void MBS_InternalModel::addForceWalk(const double* l, double* o) const {
  // the locks' values in one stream; the others' fetched a few ahead
  const double* run = lockColumns.data();
  const double* const* foreign = forceWalkValues.data();
  const std::size_t foreignCount = forceWalkValues.size();
  constexpr std::size_t ahead = 4;
  std::size_t f = 0;
  for (const ForceWalkStep& step : forceWalk) {
    double* x = o + step.outStart;
    const unsigned count = step.count;
    if (count == 0) {
      std::fill(x, x + step.lambdaIndex, 0.0);
      continue;
    }
    const double* b;
    if (step.foreign) {
      if (f + ahead < foreignCount) {
        __builtin_prefetch(foreign[f + ahead]);
        __builtin_prefetch(foreign[f + ahead] + 6);
      }
      b = foreign[f++];
    } else {
      b = run;
      run += count;
    }
    const double lambda0 = l[step.lambdaIndex];
    if (count == 7) {
      for (int k = 0; k < 7; ++k) x[k] += b[k] * lambda0;
    } else if (count == 4) {
      for (int k = 0; k < 4; ++k) x[k] += b[k] * lambda0;
    } else {
      for (int k = 0; k < 3; ++k) x[k] += b[k] * lambda0;
    }
  }
}

void MBS_InternalModel::makeForceWalk() {
  forceWalk.clear();
  forceWalkValues.clear();
  forceWalkMade = true;
  const std::size_t n = bodies.size();
  // each body's first entry and count of entries in out, as listed
  std::vector<unsigned> starts(n), sizes(n);
  for (std::size_t b = 0; b < n; ++b) {
    const InnerRowForceTerm& inner = innerRowForceTerms[b];
    if (!inner.plain && bodies[b]->innerCqT != nullptr) return;
    const unsigned* rows = inner.term.rows;
    starts[b] = inner.term.outStart;
    sizes[b] = rows[0] + rows[1] + rows[2];
    if (starts[b] + sizes[b] >= (1u << 28)) return;
  }
  std::vector<RowForceStep> walk;
  std::vector<bool> reached(n, false);
  auto reach = [&](std::size_t b) {
    reached[b] = true;
    walk.push_back({nullptr, sizes[b], starts[b], 0});
    const InnerRowForceTerm& inner = innerRowForceTerms[b];
    if (!inner.plain) return;
    unsigned start = starts[b];
    for (unsigned k = 0; k < 3; ++k) {
      if (inner.term.values[k] != nullptr)
        walk.push_back({inner.term.values[k], inner.term.lambdaIndex, start, inner.term.rows[k]});
      start += inner.term.rows[k];
    }
  };
  // false when the step's entries are not all in one body
  auto add = [&](const RowForceStep& step) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), unsigned{step.outStart});
    if (next == starts.begin()) return false;
    const std::size_t b = static_cast<std::size_t>(next - starts.begin()) - 1;
    if (unsigned{step.outStart} + step.count > starts[b] + sizes[b]) return false;
    if (!reached[b]) reach(b);
    walk.push_back(step);
    return true;
  };
  std::size_t general = 0;
  for (const RowForceStep& step : rowForceSteps) {
    if (step.values != nullptr) {
      if (!add(step)) return;
      continue;
    }
    // a general column: a step per block, each adding to its own entries
    const RowForceTerm& term = rowForceTerms[general++];
    if (term.constraint != nullptr) return;
    unsigned start = term.outStart;
    for (unsigned k = 0; k < 3; ++k) {
      if (term.values[k] != nullptr) {
        if ((term.rows[k] != 3 && term.rows[k] != 4) || start + 4 >= (1u << 29) ||
            !add({term.values[k], term.lambdaIndex, start, term.rows[k]}))
          return;
      }
      start += term.rows[k];
    }
  }
  for (std::size_t b = 0; b < n; ++b)
    if (!reached[b]) reach(b);
  // the values that continue the locks' run from it, the others from the list
  const double* run = lockColumns.data();
  const double* runEnd = run + lockColumns.size();
  forceWalk.reserve(walk.size());
  for (const RowForceStep& step : walk) {
    const bool inRun = step.values != nullptr && step.values == run && run + step.count <= runEnd;
    if (inRun) run += step.count;
    if (step.values != nullptr && !inRun) forceWalkValues.push_back(step.values);
    forceWalk.push_back({step.lambdaIndex, step.outStart, step.values != nullptr ? step.count : 0u,
                         step.values != nullptr && !inRun});
  }
}

void MBS_InternalModel::makeRowForceTerms(MBS_ModelConstraintDofVector* lambda,
                                          MBS_ModelPhysicalDofVector* out) {
  rowForceSteps.clear();
  rowForceTerms.clear();
  std::vector<RowForceTerm> terms;
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    // the pieces whose forces the constraint's getConstraintForces adds, with their bodies
    // and the sizes of their work vectors
    const MBS_General_CqT* pieces[2] = {nullptr, nullptr};
    unsigned bodyIndices[2] = {0, 0}, workSizes[2] = {0, 0}, count = 0;
    if (const auto* pair = dynamic_cast<const MBS_BodyBodyConstraint*>(constraint)) {
      pieces[0] = pair->CqT_1;
      pieces[1] = pair->CqT_2;
      bodyIndices[0] = pair->bodyIndex1;
      bodyIndices[1] = pair->bodyIndex2;
      workSizes[0] = pair->workVector1.size;
      workSizes[1] = pair->workVector2.size;
      count = 2;
    } else if (const auto* single = dynamic_cast<const MBS_SingleBodyConstraint*>(constraint)) {
      pieces[0] = single->CqT;
      bodyIndices[0] = single->bodyIndex;
      workSizes[0] = single->workVector.size;
      count = 1;
    }
    // terms only where every piece takes the one-row path; otherwise the constraint's own call
    bool plain = count > 0;
    terms.clear();
    for (unsigned j = 0; j < count && plain; ++j) {
      const MBS_General_CqT* CqT = pieces[j];
      // the cases in which the constraint adds nothing for this body
      if (CqT == nullptr || constraint->constraintIndex >= lambda->externalViews.size() ||
          bodyIndices[j] >= out->bodyViews.size())
        continue;
      const MBM_DenseVector* lambdaC = lambda->externalViews[constraint->constraintIndex];
      const MBM_DenseVector* outBody = out->bodyViews[bodyIndices[j]];
      if (lambdaC == nullptr || outBody == nullptr || outBody->size != workSizes[j]) continue;

      RowForceTerm term{};
      const unsigned* rows = CqT->rowsOfKind;
      plain = lambdaC->size == 1 && rows[0] + rows[1] + rows[2] == outBody->size &&
              placeIn(lambdaC, lambda->wholeVector, &term.lambdaIndex) &&
              placeIn(outBody, out->wholeVector, &term.outStart);
      for (unsigned k = 0; k < 3 && plain; ++k) {
        const MBM_DenseStandAloneMatrix* B = CqT->blocks[k];
        plain = B == nullptr || (B->numRows == rows[k] && B->numCols == 1);
        term.values[k] = B != nullptr ? B->data : nullptr;
        term.rows[k] = rows[k];
      }
      terms.push_back(term);
    }
    if (plain) {
      for (const RowForceTerm& term : terms) addRowForceTerm(term);
    } else {
      RowForceTerm call{};
      call.constraint = constraint;
      addRowForceTerm(call);
    }
  }
}

void MBS_InternalModel::addRowForceTerm(const RowForceTerm& term) {
  // a rigid body's column: translations (3) and Euler parameters (4), no modal rows
  const bool rigid = term.constraint == nullptr && term.rows[0] == 3 && term.rows[1] == 4 &&
                     term.values[1] != nullptr && term.values[2] == nullptr &&
                     term.outStart + 3 < (1u << 29);
  if (rigid && term.values[0] != nullptr && term.values[1] == term.values[0] + 3) {
    rowForceSteps.push_back({term.values[0], term.lambdaIndex, term.outStart, 7});
  } else if (rigid && term.values[0] == nullptr) {
    rowForceSteps.push_back({term.values[1], term.lambdaIndex, term.outStart + 3, 4});
  } else {
    rowForceSteps.push_back({nullptr, 0, 0, 0});
    rowForceTerms.push_back(term);
  }
}

void MBS_InternalModel::getExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  setToZero(out->wholeVector);
  for (MBS_Force* force : forces) force->addExternalForces(t, q, qd, nullptr, out);
}

void MBS_InternalModel::getResidualForces(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* x,
                                          MBS_ModelConstraintDofVector* lambda,
                                          MBS_ModelPhysicalDofVector* forces,
                                          MBS_ModelPhysicalDofVector* residual,
                                          MBS_ModelPhysicalDofVector* work, double* scales) {
  if (!evaluationListsFit()) makeEvaluationLists();
  if (x == nullptr) residual = nullptr;
  // the bodies read their coordinates at their first indices in the whole vectors
  auto fitsWhole = [this](const MBS_ModelPhysicalDofVector* v) {
    return v == nullptr || (fitsBodies(v) && v->wholeVector->size == bodyCoordinates);
  };
  if (forces == nullptr || work == nullptr || !fitsWhole(forces) || !fitsWhole(work) ||
      !fitsWhole(x) || !fitsWhole(residual)) {
    MBS_Model::getResidualForces(t, q, qd, x, lambda, forces, residual, work, scales);
    return;
  }
  getConstraintForces(lambda, forces);
  getExternalForces(t, q, qd, x, work);
  scales[0] = 0.0;
  scales[1] = 0.0;
  const double* w = work->wholeVector->data;
  const double* xv = x != nullptr ? x->wholeVector->data : nullptr;
  double* f = forces->wholeVector->data;
  double* r = residual != nullptr ? residual->wholeVector->data : nullptr;
  constexpr std::size_t ahead = 4;
  const std::size_t n = bodyForceTerms.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + ahead < n && bodyForceTerms[i + ahead].rigid) {
      // the commons' terms and the mass blocks of a body a few ahead
      const BodyForceTerm& next = bodyForceTerms[i + ahead];
      __builtin_prefetch(next.omega);
      if (next.BTOmegaJ != nullptr) {
        __builtin_prefetch(next.BTOmegaJ);
        __builtin_prefetch(next.BTOmegaJ + 8);
      }
      if (next.massTT != nullptr) {
        __builtin_prefetch(next.massTT);
        __builtin_prefetch(next.massTT + 8);
      }
      if (next.massRR != nullptr) {
        __builtin_prefetch(next.massRR);
        __builtin_prefetch(next.massRR + 8);
      }
    }
    const BodyForceTerm& term = bodyForceTerms[i];
    if (!term.rigid) {
      term.body->getResidualForceTerms(q, qd, x, work, forces, residual, scales);
      continue;
    }
    const unsigned k = term.first;
    MBS_RigidBody_EulerP_PAI::addResidualForceTerms(
        term.BTOmegaJ, term.omega, term.massTT, term.massRR, w + k,
        xv != nullptr && r != nullptr ? xv + k : nullptr, f + k, r != nullptr ? r + k : nullptr,
        scales);
  }
}

void MBS_InternalModel::getExternalForcesDPar(double t, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd, std::string* name,
                                              MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(out)) return;
  setToZero(out->wholeVector);
  // forces whose expressions read measures see the state passed in
  for (MBS_Measure* measure : measures) measure->evaluate(t, q, qd, qdd, nullptr);
  const std::string parameterName = name != nullptr ? *name : std::string();
  for (MBS_Force* force : forces) force->getForceDPar(t, q, qd, qdd, parameterName, out);
}

// ---- products with transposed force Jacobians ----

void MBS_InternalModel::getMqddDqTimesW(MBS_ModelPhysicalDofVector* w,
                                        MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  for (MBS_Body* body : bodies) body->getMqddDqTimesW(w, out);
}

void MBS_InternalModel::getVelInertiaForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                    MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  for (unsigned b = 0; b < bodies.size(); ++b) {
    setToZero(out->bodyViews[b]);
    const MBS_GeneralBodyBodyMatrix* P = bodies[b]->Qvv_q;
    if (P == nullptr) continue;
    // out.r = P(r,r)^T w.r + P(f,r)^T w.f; out.f = P(f,f)^T w.f + P(r,f)^T w.r
    addProduct(P->blocks[R][R], part(w, b, R), part(out, b, R), true);
    addProduct(P->blocks[F][R], part(w, b, F), part(out, b, R), true);
    addProduct(P->blocks[F][F], part(w, b, F), part(out, b, F), true);
    addProduct(P->blocks[R][F], part(w, b, R), part(out, b, F), true);
  }
}

void MBS_InternalModel::getExternalForcesDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                  MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  setToZero(out->wholeVector);
  for (const MBS_Force* force : forces) {
    const std::size_t n = std::min({force->dQdqPieces.size(), force->rowBodyIndices.size(),
                                    force->colBodyIndices.size()});
    for (std::size_t j = 0; j < n; ++j)
      addTransposedPieceProduct(force->dQdqPieces[j], force->rowBodyIndices[j],
                                force->colBodyIndices[j], w, out);
  }
}

void MBS_InternalModel::getConstraintForceDqTimesW(MBS_ModelPhysicalDofVector* w,
                                                   MBS_ModelPhysicalDofVector* out) {
  if (!fitsBodies(w) || !fitsBodies(out)) return;
  setToZero(out->wholeVector);
  // out.r = (d(C_q^T lambda)/dq)(r,r)^T w.r of the inner constraint
  for (unsigned b = 0; b < bodies.size(); ++b) {
    const MBS_GeneralBodyBodyMatrix* P = bodies[b]->CqLi_q;
    if (P != nullptr) addProduct(P->blocks[R][R], part(w, b, R), part(out, b, R), true);
  }
  for (const MBS_ExtConstraint* constraint : externalConstraints) {
    const std::size_t n =
        std::min({constraint->CqTLe_qPieces.size(), constraint->CqTLe_qRowBodyIndices.size(),
                  constraint->CqTLe_qColBodyIndices.size()});
    for (std::size_t j = 0; j < n; ++j)
      addTransposedPieceProduct(constraint->CqTLe_qPieces[j],
                                constraint->CqTLe_qRowBodyIndices[j],
                                constraint->CqTLe_qColBodyIndices[j], w, out);
  }
}

// ---- measures ----

double MBS_InternalModel::getMeasureValueByLabel(std::string* label) {
  if (label == nullptr) return 0.0;
  const MBS_Measure* measure = getMeasureByLabel(*label);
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
  if (label == nullptr || out == nullptr || bodyIndex >= bodies.size()) return;
  MBS_Measure* measure = getMeasureByLabel(*label);
  if (measure == nullptr) return;
  const MBS_Body* body = bodies[bodyIndex];
  const unsigned n = body->numTransDof + body->numRotDof + body->numFlexDof;
  // one row over the body's 3 + 4 + n coordinates
  MBM_GeneralDenseMatrix row(1, n, 0.0);
  measure->getMeasure_q(t, q, qd, qdd, lambda, bodyIndex, &row);
  for (unsigned j = 0; j < n; ++j) out[j] = row.data[j];
}

void MBS_InternalModel::getMeasureLabel(unsigned index, std::string* out) {
  if (out == nullptr) return;
  *out = index < measures.size() ? measures[index]->label : std::string();
}

// ---- constraint rows ----

void MBS_InternalModel::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector* c) {
  if (!fitsBodies(q) || !fitsBodies(c)) return;
  if (!evaluationListsFit()) makeEvaluationLists();
  // C = e0^2 + e1^2 + e2^2 + e3^2 - 1 - c0
  auto normalization = [](const double* p, double offset) {
    return ((p[0] * p[0] + p[1] * p[1]) + p[2] * p[2]) + p[3] * p[3] - 1.0 - offset;
  };
  const MBM_DenseStandAloneVector* qWhole = q->wholeVector;
  const MBM_DenseStandAloneVector* cWhole = c->wholeVector;
  if (qWhole != nullptr && qWhole->size == bodyCoordinates && cWhole != nullptr &&
      c->getNumOfInternalConstraints() == innerRows) {
    // the rows straight from the whole vectors when they are laid out as listed; the bodies'
    // offsets a few ahead
    constexpr std::size_t ahead = 8;
    const double* values = qWhole->data;
    double* rows = cWhole->data;
    const std::size_t n = bodies.size();
    for (std::size_t b = 0; b < n; ++b) {
      if (b + ahead < n) __builtin_prefetch(&bodies[b + ahead]->normalizationOffset);
      const NormalizationRow& r = normalizationRows[b];
      if (r.row == noRow) continue;
      rows[r.row] = normalization(values + r.eulerParameters, bodies[b]->normalizationOffset);
    }
  } else {
    for (unsigned b = 0; b < bodies.size(); ++b) {
      const MBM_DenseSubVector* e = part(q, b, R);
      MBM_DenseSubVector* row = c->innerViews[b];
      if (e == nullptr || e->size < 4 || row == nullptr) continue;
      row->data[0] = normalization(e->data, bodies[b]->normalizationOffset);
    }
  }
  // the lines of the constraints a few ahead
  constexpr std::size_t ahead = 4;
  const std::size_t n = externalConstraints.size();
  for (std::size_t i = 0; i < ahead; ++i) residualLines.fetch(i);
  if (qWhole == nullptr || cWhole == nullptr) {
    for (std::size_t i = 0; i < n; ++i) {
      residualLines.fetch(i + ahead);
      externalConstraints[i]->getAndUpdateConstraints(t, q, qd, qdd, c);
    }
    return;
  }
  const VectorLayout layout{n, bodies.size(), c->externalViews.size(), q->bodyViews.size(),
                            cWhole->size, qWhole->size};
  if (!residualEntriesMade || !(layout == residualLayout)) {
    makeResidualEntries(q, c);
    residualLayout = layout;
    residualEntriesMade = true;
  }
  // the locks straight from their terms and the whole vectors, with each body's rotation
  // matrix formed once; the others through their call
  const double* x = qWhole->data;
  double* rows = cWhole->data;
  double* rotations = bodyRotations.data();
  double* columns = lockColumns.data();
  for (const RotatedBody& rotated : rotatedBodies)
    MBS_EulerParameterForms::rotationMatrix(x + rotated.eulerParameters,
                                            rotations + 9 * rotated.body);
  for (std::size_t i = 0; i < n; ++i) {
    residualLines.fetch(i + ahead);
    const ResidualEntry& entry = residualEntries[i];
    switch (entry.kind) {
      case transFix: {
        MBS_RiBo_RiBo_TransFix::ResidualTerms& terms = transFixTerms[entry.slot];
        MBS_RiBo_RiBo_TransFix::formRow(terms, x + entry.first1, x + entry.first1 + 3,
                                        rotations + 9 * terms.bodyIndex1, x + entry.first2,
                                        x + entry.first2 + 3, rotations + 9 * terms.bodyIndex2,
                                        rows + entry.row, columns + entry.columns);
        break;
      }
      case rotFix: {
        MBS_RiBo_RiBo_RotFix::ResidualTerms& terms = rotFixTerms[entry.slot];
        MBS_RiBo_RiBo_RotFix::formRow(terms, x + entry.first1, rotations + 9 * terms.bodyIndex1,
                                      x + entry.first2, rotations + 9 * terms.bodyIndex2,
                                      rows + entry.row, columns + entry.columns);
        break;
      }
      default:
        externalConstraints[i]->getAndUpdateConstraints(t, q, qd, qdd, c);
    }
  }
}

void MBS_InternalModel::makeResidualEntries(const MBS_ModelPhysicalDofVector* q,
                                            const MBS_ModelConstraintDofVector* c) {
  residualEntries.clear();
  auto placeInQ = [q](unsigned b, unsigned kind, unsigned count, unsigned* start) {
    return placeGroup(q, b, kind, count, start);
  };
  // per body read by an entry the place of its Euler parameters
  std::vector<unsigned> eulerParameters(bodies.size(), noRow);
  // the place of a lock's C_q^T values in lockColumns
  auto placeColumns = [this](const double* values, unsigned count, unsigned* start) {
    const double* begin = lockColumns.data();
    if (values < begin || values + count > begin + lockColumns.size()) return false;
    *start = static_cast<unsigned>(values - begin);
    return true;
  };
  for (MBS_ExtConstraint* constraint : externalConstraints) {
    ResidualEntry entry{ownCall, 0, 0, 0, 0, 0};
    unsigned row = 0, r1 = 0, p1 = 0, r2 = 0, p2 = 0, slot = 0, columns = 0;
    if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(constraint)) {
      const MBS_RiBo_RiBo_TransFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      // each body's translations followed by its Euler parameters
      if (slotIn(transFixTerms, terms, &slot) && slot < (1u << 30) &&
          placeColumns(lock->columnValues(), MBS_RiBo_RiBo_TransFix::columnCount, &columns) &&
          b1 < bodies.size() && b2 < bodies.size() &&
          placeSingleRow(c, terms->constraintIndex, &row) &&
          placeLockBodies(true, b1, b2, placeInQ, &r1, &r2, &p1, &p2)) {
        entry = {transFix, slot, row, r1, r2, columns};
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    } else if (auto* lock = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(constraint)) {
      const MBS_RiBo_RiBo_RotFix::ResidualTerms* terms = lock->terms();
      const unsigned b1 = terms->bodyIndex1, b2 = terms->bodyIndex2;
      if (slotIn(rotFixTerms, terms, &slot) && slot < (1u << 30) &&
          placeColumns(lock->columnValues(), MBS_RiBo_RiBo_RotFix::columnCount, &columns) &&
          b1 < bodies.size() && b2 < bodies.size() &&
          placeSingleRow(c, terms->constraintIndex, &row) &&
          placeLockBodies(false, b1, b2, placeInQ, &r1, &r2, &p1, &p2)) {
        entry = {rotFix, slot, row, p1, p2, columns};
        eulerParameters[b1] = p1;
        eulerParameters[b2] = p2;
      }
    }
    residualEntries.push_back(entry);
  }
  rotatedBodies.clear();
  for (unsigned b = 0; b < bodies.size(); ++b)
    if (eulerParameters[b] != noRow) rotatedBodies.push_back({eulerParameters[b], b});
  bodyRotations.assign(9 * bodies.size(), 0.0);
}

void MBS_InternalModel::getCqdT_Mult_Qd(MBS_ModelPhysicalDofVector* q,
                                        MBS_ModelPhysicalDofVector* qd,
                                        MBS_ModelPhysicalDofVector* qdd,
                                        MBS_ModelConstraintDofVector* c) {
  if (!fitsBodies(q) || !fitsBodies(qd) || !fitsBodies(c)) return;
  for (unsigned b = 0; b < bodies.size(); ++b) {
    MBS_General_CqT* D = bodies[b]->innerCqTdT;
    MBM_DenseSubVector* row = c->innerViews[b];
    if (row == nullptr) continue;
    setToZero(row);
    if (D == nullptr) continue;
    D->update(0.0, q, qd, nullptr);
    // row = sum over k of D(k)^T qd.k
    for (unsigned k = 0; k < 3; ++k) addProduct(D->blocks[k], part(qd, b, k), row, true);
  }
  for (MBS_ExtConstraint* constraint : externalConstraints)
    constraint->getCqdT_Mult_Qd(q, qd, qdd, c);
}

void MBS_InternalModel::get_C_t(double t, MBS_ModelPhysicalDofVector* q,
                                MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                MBS_ModelConstraintDofVector* c) {
  if (c == nullptr) return;
  setToZero(c->wholeVector);
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : timeDependentConstraints)
    constraint->get_C_t(t, q, qd, qdd, c);
}

void MBS_InternalModel::get_C_t_order2(double t, MBS_ModelPhysicalDofVector* q,
                                       MBS_ModelPhysicalDofVector* qd,
                                       MBS_ModelPhysicalDofVector* qdd,
                                       MBS_ModelConstraintDofVector* c) {
  if (c == nullptr) return;
  setToZero(c->wholeVector);
  if (!stepListsMade || listedStepConstraints != externalConstraints.size()) makeStepLists();
  for (MBS_ExtConstraint* constraint : timeDependentConstraints)
    constraint->get_C_t_order2(t, q, qd, qdd, c);
}

// ---- initial and modal data ----

void MBS_InternalModel::copyInitialDataIntoPhysicalDofVector(MBS_ModelPhysicalDofVector* q,
                                                             MBS_ModelPhysicalDofVector* qd) {
  if (!fitsBodies(q) || !fitsBodies(qd)) return;
  for (MBS_Body* body : bodies) body->copyInitialDataIntoPhysicalDofVector(q, qd);
}

void MBS_InternalModel::getOmegaOfFlexDof(unsigned bodyIndex, MBM_DenseStandAloneVector* out) {
  if (out == nullptr || bodyIndex >= bodies.size()) return;
  const auto* body = dynamic_cast<const MBS_FlexBody_Full*>(bodies[bodyIndex]);
  if (body == nullptr || body->flexParameter == nullptr ||
      !body->flexParameter->angularFrequencies)
    return;
  const MBM_DenseStandAloneVector& omega = *body->flexParameter->angularFrequencies;
  if (out->size != omega.size) out->allocate(omega.size, 0.0);
  std::copy(omega.data, omega.data + omega.size, out->data);
}

// ---- counts and identifiers ----

unsigned MBS_InternalModel::getNumOfTransDofOfBody(unsigned i) const {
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
    if (row == nullptr || r == nullptr || r->size < 3 || commons == nullptr) continue;
    std::copy(r->data, r->data + 3, row);
    commons->updateRotationMatrix(q);
    // A column by column: A11, A21, A31, A12, ...
    std::copy(commons->A.data, commons->A.data + 9, row + 3);
  }
}

void MBS_InternalModel::getCurrentMeasureResultFileBlock(MBS_ModelPhysicalDofVector*,
                                                         std::vector<double*>* rows) {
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
    const MBS_Body* body = constraint != nullptr ? constraint->bodies[0] : nullptr;
    const unsigned b = body != nullptr ? body->bodyIndex : 0u;
    const MBM_DenseSubVector* rv = body != nullptr ? part(q, b, T) : nullptr;
    const MBM_DenseSubVector* ev = body != nullptr ? part(q, b, R) : nullptr;
    if (rv == nullptr || ev == nullptr || rv->size < 3 || ev->size < 4 ||
        body->commons == nullptr) {
      writeIdentityFrame(row);
      continue;
    }
    const double* r = rv->data;
    const double e0 = ev->data[0], e1 = ev->data[1], e2 = ev->data[2], e3 = ev->data[3];
    // A(e), column-major
    const double A[9] = {1.0 - 2.0 * (e2 * e2 + e3 * e3), 2.0 * (e1 * e2 + e0 * e3),
                         2.0 * (e1 * e3 - e0 * e2),       2.0 * (e1 * e2 - e0 * e3),
                         1.0 - 2.0 * (e1 * e1 + e3 * e3), 2.0 * (e2 * e3 + e0 * e1),
                         2.0 * (e1 * e3 + e0 * e2),       2.0 * (e2 * e3 - e0 * e1),
                         1.0 - 2.0 * (e1 * e1 + e2 * e2)};
    // position = r + A(e) u
    const double* u = constraint->localLocation.data;
    for (unsigned i = 0; i < 3; ++i)
      row[i] = r[i] + A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2];
    // orientation = A_body M, column by column
    body->commons->updateRotationMatrix(q);
    const double* Ab = body->commons->A.data;
    const double* M = constraint->localOrientation.data;
    for (unsigned col = 0; col < 3; ++col)
      for (unsigned i = 0; i < 3; ++i)
        row[3 + 3 * col + i] = Ab[i] * M[3 * col] + Ab[i + 3] * M[3 * col + 1] +
                               Ab[i + 6] * M[3 * col + 2];
  }
}
