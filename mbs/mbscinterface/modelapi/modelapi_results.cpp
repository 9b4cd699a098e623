// Stored frames, model texts, model infos and data-object changes of the active model.
#include <algorithm>

#include "DAT_ResultFrame.h"
#include "DAT_ResultManager.h"
#include "MBS_Model.h"
#include "ModelRegistry.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "modelapi.h"

namespace {

// The active model's frame holding stored frame timeIndex (1-based) when the model has a
// store; null otherwise. An index without a stored frame leaves the frame as last read. The
// frames stored before a failed run stay readable.
DAT_ResultFrame* readStoredFrame(const unsigned* timeIndex) {
  ModelRegistry::Model* model = modelRegistry().activeModel();
  if (model == nullptr || timeIndex == nullptr) return nullptr;
  DAT_ResultManager* store = model->simulationObject->getResultManager();
  DAT_ResultFrame* frame = model->resultFrame.get();
  if (store == nullptr || frame == nullptr || frame->frameData == nullptr) return nullptr;
  // a stored frame of another layout is never copied
  if (store->frameSize == frame->getNumberOfDataPerTimeFrame())
    store->readFrame(*timeIndex - 1u, frame->frameData);
  // Index 0 wraps to 4294967295 in the unsigned subtraction above, a position without a stored
  // frame, so the caller gets the frame read before. The pointer stays owned by the model; callers
  // only copy from it.
  return frame;
}

// A null target means that the caller does not want this vector. With a count of 0 the source is
// not touched either, so it may be null then.
void copyValues(const double* from, uint32_t count, double* to) {
  if (to != nullptr && count > 0) std::copy(from, from + count, to);
}

void setOk(int* ok, int value) {
  if (ok != nullptr) *ok = value;
}

// Works on the active model even when that model is in error, because its error text is wanted
// exactly then. text must have room for the fixed size that copyTextToBuffer fills.
void modelText(char* text, int* ok, bool error) {
  ModelRegistry::Model* model = modelRegistry().activeModel();
  if (model == nullptr || text == nullptr) {
    setOk(ok, 0);
    return;
  }
  std::string value;
  if (error)
    model->simulationObject->getErrorString(&value);
  else
    value = model->simulationObject->getWarningString();
  copyTextToBuffer(value, text);
  setOk(ok, 1);
}

// The eight figures; false without a built model.
bool modelInfo(ModelInfo* info) {
  ModelRegistry::Model* entry = modelRegistry().activeModel();
  MBS_Model* model = entry != nullptr ? entry->simulationObject->getModel() : nullptr;
  // info is written only after this test, so a false result leaves it as it was.
  if (model == nullptr) return false;
  info->numOfAllDofInModel = static_cast<int>(model->getNumOfAllDofInModel());
  // This figure comes from the result frame and not from the model, so it is 0 as long as the
  // entry has no frame.
  info->numOfBodyStateData =
      entry->resultFrame != nullptr ? static_cast<int>(entry->resultFrame->numOfBodyStateData) : 0;
  info->numOfInnerConstraintDof = static_cast<int>(model->getNumOfInnerConstraintDof());
  info->numOfExternalConstraintDof = static_cast<int>(model->getNumOfExternalConstraintDof());
  info->numOfBodies = static_cast<int>(model->getNumOfBodies());
  info->numOfExternalConstraints = static_cast<int>(model->getNumOfExternalConstraints());
  info->numOfExternalForces = static_cast<int>(model->getNumOfExternalForces());
  info->numOfMeasures = static_cast<int>(model->getNumOfMeasures());
  return true;
}

}  // namespace

extern "C" {

MODELAPI_API void getNumberOfSolutionTimeSteps(int* count) {
  if (count == nullptr) return;
  *count = 0;
  // The zero written above is the answer when there is no active model or no store.
  ModelRegistry::Model* model = modelRegistry().activeModel();
  if (model == nullptr) return;
  const DAT_ResultManager* store = model->simulationObject->getResultManager();
  if (store != nullptr) *count = static_cast<int>(store->sizeOfContainer);
}

MODELAPI_API void getStatesViaTimeIndexOfSolverResult(unsigned* timeIndex, double* time,
                                                      double* states) {
  DAT_ResultFrame* frame = readStoredFrame(timeIndex);
  if (frame == nullptr) return;
  // The time is delivered before the states pointer is tested, so a caller can pass null states to
  // ask for the time alone.
  if (time != nullptr) *time = frame->getTime();
  if (states == nullptr) return;
  // The bodies are packed without gaps in the order of the frame. With counts of 12 and 15 the
  // second body starts at states[12] and 27 values are written, so the caller's array must hold
  // the sum of the counts.
  double* out = states;
  for (std::size_t i = 0; i < frame->vecOfBodyStates.size(); ++i) {
    copyValues(frame->vecOfBodyStates[i], frame->vecOfBodyStateCounts[i], out);
    out += frame->vecOfBodyStateCounts[i];
  }
}

MODELAPI_API void getStatesViaTimeIndexOfSolverResult2(unsigned* timeIndex, double* time, double* q,
                                                       double* qd, double* qdd, double* lambda) {
  DAT_ResultFrame* frame = readStoredFrame(timeIndex);
  if (frame == nullptr) return;
  if (time != nullptr) *time = frame->getTime();
  // q, qd and qdd need numOfPhysicalDof places each and lambda needs numOfConstraintDof; a null
  // pointer skips its vector.
  copyValues(frame->pointer2Q, frame->numOfPhysicalDof, q);
  copyValues(frame->pointer2Qd, frame->numOfPhysicalDof, qd);
  copyValues(frame->pointer2Qdd, frame->numOfPhysicalDof, qdd);
  copyValues(frame->pointer2Lambda, frame->numOfConstraintDof, lambda);
}

MODELAPI_API void getMeasuresViaTimeIndexOfSolverResult(unsigned* timeIndex, double* time,
                                                        double* values) {
  DAT_ResultFrame* frame = readStoredFrame(timeIndex);
  if (frame == nullptr) return;
  if (time != nullptr) *time = frame->getTime();
  if (values == nullptr) return;
  // vecOfMeasures holds pointers, so the values are those of the frame just read. values needs one
  // place for each measure.
  for (std::size_t i = 0; i < frame->vecOfMeasures.size(); ++i)
    values[i] = *frame->vecOfMeasures[i];
}

MODELAPI_API void getModelErrorString(char* text, int* ok) { modelText(text, ok, true); }

MODELAPI_API void getModelWarningString(char* text, int* ok) { modelText(text, ok, false); }

MODELAPI_API void getModelInfos(int* numOfAllDofInModel, int* numOfBodyStateData,
                                int* numOfInnerConstraintDof, int* numOfExternalConstraintDof,
                                int* numOfBodies, int* numOfExternalConstraints,
                                int* numOfExternalForces, int* numOfMeasures) {
  ModelInfo info;
  // Without a built model none of the outputs is written.
  if (!modelInfo(&info)) return;
  int* outputs[] = {numOfAllDofInModel,         numOfBodyStateData, numOfInnerConstraintDof,
                    numOfExternalConstraintDof, numOfBodies,        numOfExternalConstraints,
                    numOfExternalForces,        numOfMeasures};
  // outputs and values are paired by position; a figure added to one array must take the same
  // place in the other, and the loop bound must follow.
  const int values[] = {
      info.numOfAllDofInModel,         info.numOfBodyStateData, info.numOfInnerConstraintDof,
      info.numOfExternalConstraintDof, info.numOfBodies,        info.numOfExternalConstraints,
      info.numOfExternalForces,        info.numOfMeasures};
  for (int k = 0; k < 8; ++k)
    if (outputs[k] != nullptr) *outputs[k] = values[k];
}

MODELAPI_API void getModelInfoStruct(ModelInfo* info) {
  // The figures are gathered in a local struct, so the caller's struct changes only when modelInfo
  // succeeds.
  ModelInfo values;
  if (info != nullptr && modelInfo(&values)) *info = values;
}

MODELAPI_API void modifyDataObject(const char* name, int* kind, double* value, int* numOfPoints,
                                   double* x, double* y, int* ok) {
  ModelRegistry::Model* model = modelRegistry().activeModel();
  // Without a model the status stays untouched, whereas a missing name or kind on an existing
  // model answers 0.
  if (model == nullptr || model->modelInterface == nullptr) return;
  if (name == nullptr || kind == nullptr) {
    setOk(ok, 0);
    return;
  }
  std::string text = name;
  SIM_SimulationObject* simulation = model->simulationObject.get();
  // the model interface reports a data object it cannot change in the warning text
  const std::size_t warnings = simulation->getWarningString().size();
  if (*kind == 2) {
    if (value == nullptr) {
      setOk(ok, 0);
      return;
    }
    model->modelInterface->modifyParameter(&text, *value);
  } else if (*kind == 1) {
    if (numOfPoints == nullptr) {
      setOk(ok, 0);
      return;
    }
    // x and y must hold numOfPoints values each; the interface judges the points and reports bad
    // ones in the warning text.
    model->modelInterface->modifySpline(&text, *numOfPoints, x, y);
  } else {
    // A kind other than 1 and 2 changes nothing and answers -1, which differs from the 0 of a
    // refused change.
    setOk(ok, -1);
    return;
  }
  setOk(ok, simulation->getWarningString().size() == warnings ? 1 : 0);
}

}  // extern "C"
