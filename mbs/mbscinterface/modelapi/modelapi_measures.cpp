// Measures of the active model and its result files for states of the caller.
#include <cctype>
#include <memory>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Model.h"
#include "MBS_ResultFileManager.h"
#include "ModelApiState.h"
#include "ModelRegistry.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "modelapi.h"

namespace {

// A caller may pass null for a status it does not want.
void setOk(int* ok, int value) {
  if (ok != nullptr) *ok = value;
}

// True when a measure of the model has the name (letter case ignored).
bool isMeasureName(MBS_Model* model, const std::string& name) {
  // Only the asked name is put into lower case; the label is compared as the model delivers it.
  // HEIGHT therefore finds the label height, and the match relies on labels arriving in lower
  // case.
  std::string key = name;
  // std::tolower is undefined for negative values, which a plain char beyond ASCII can have, hence
  // the cast to unsigned char.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string label;
  for (unsigned i = 0; i < model->getNumOfMeasures(); ++i) {
    model->getMeasureLabel(i, &label);
    if (label == key) return true;
  }
  return false;
}

// The active model when it exists, holds no error and has a built model.
ModelRegistry::Model* runnableModel() {
  ModelRegistry::Model* model = modelRegistry().activeModel();
  // The null test has to come first, since the two tests after it go through the simulation
  // object.
  if (model == nullptr || model->simulationObject->isErrorOccured() ||
      model->simulationObject->getModel() == nullptr)
    return nullptr;
  return model;
}

// result-file keys in the order of the flags
const char* const kResultFileKeys[7] = {"WriteVelocityResultFile",
                                        "WriteAccelerationResultFile",
                                        "WriteForceResultFile",
                                        "WriteConstraintForceResultFile",
                                        "WriteExtConstraintLagrangeResultFile",
                                        "WriteMeasureResultFile",
                                        "WriteStateResultFile"};

}  // namespace

extern "C" {

MODELAPI_API void getMeasureInformation(unsigned* index, int* mode, int* count, void*,
                                        char* label) {
  ModelRegistry::Model* entry = runnableModel();
  if (entry == nullptr || mode == nullptr) return;
  MBS_Model* model = entry->simulationObject->getModel();
  // Mode 2 counts the measures and mode 1 fetches one label; another mode, or a missing pointer
  // for the chosen mode, leaves the outputs as they were.
  if (*mode == 2 && count != nullptr) {
    *count = static_cast<int>(model->getNumOfMeasures());
  } else if (*mode == 1 && index != nullptr && label != nullptr) {
    SIM_ModelInterface modelInterface(entry->simulationObject.get());
    std::string text;
    // an index past the measures has the empty label
    if (*index < model->getNumOfMeasures()) model->getMeasureLabel(*index, &text);
    copyTextToBuffer(text, label);
  }
}

MODELAPI_API void getMeasureValueWithMeasureName(const char* name, double* value, int* ok) {
  MBS_Model* model = modelRegistry().activeMbsModel();
  if (model == nullptr || name == nullptr || value == nullptr) {
    setOk(ok, 0);
    return;
  }
  std::string label = name;
  // The name is looked up before the value is asked for, so an unknown name gives 0.0 with status
  // -1 and can be told from a measure that really is 0, which has status 1.
  if (!isMeasureName(model, label)) {
    *value = 0.0;
    setOk(ok, -1);
    return;
  }
  *value = model->getMeasureValueByLabel(&label);
  setOk(ok, 1);
}

MODELAPI_API void getMeasureDerivative(const char* name, double* t, double* q, double* qd,
                                       double* qdd, double* lambda, double* dmdq, int* ok) {
  evaluateGuarded(ok, [&] {
    // The status is 0 before the pointers are tested, so the plain return below reports a refusal.
    setOk(ok, 0);
    MBS_Model* model = modelRegistry().activeMbsModel();
    if (model == nullptr || name == nullptr || t == nullptr || q == nullptr || qd == nullptr ||
        qdd == nullptr || lambda == nullptr || dmdq == nullptr)
      return;
    ModelApiState state(model, q, qd, qdd, lambda);
    // dmdq needs room for numOfPhysicalDof values. It is cleared before the name is looked up, so
    // status -1 comes with zeros.
    std::fill(dmdq, dmdq + state.numOfPhysicalDof, 0.0);
    std::string label = name;
    if (!isMeasureName(model, label)) {
      setOk(ok, -1);
      return;
    }
    // body by body: d(measure)/d(body dofs) into the body's place in q
    unsigned offset = 0;
    for (unsigned i = 0; i < model->getNumOfBodies(); ++i) {
      // A body with 3 translational, 4 rotational and no flexible dofs has n = 7, so the next
      // body's part starts at dmdq[7].
      const unsigned n = model->getNumOfTransDofOfBody(i) + model->getNumOfRotDofOfBody(i) +
                         model->getNumOfFlexDofOfBody(i);
      // A fresh zeroed row per body keeps one body's derivatives out of the next body's part.
      std::vector<double> row(n, 0.0);
      model->getMeasure_q(&label, *t, &state.q, &state.qd, &state.qdd, &state.lambda, i,
                          row.data());
      std::copy(row.begin(), row.end(), dmdq + offset);
      offset += n;
    }
    setOk(ok, 1);
  });
}

MODELAPI_API void writeResultFile(int* mode, void*, int* flags, double* t, double* q, double* qd,
                                  double* qdd, double* lambda, int* ok) {
  evaluateGuarded(ok, [&] {
    // Mode 1 opens the files, mode 2 writes one row and mode 3 closes them; another mode leaves
    // the status untouched.
    ModelRegistry::Model* entry = runnableModel();
    if (entry == nullptr || mode == nullptr) {
      setOk(ok, 0);
      return;
    }
    MBS_Model* model = entry->simulationObject->getModel();
    if (*mode == 1) {
      if (flags == nullptr) {
        setOk(ok, 0);
        return;
      }
      IO_DataModelBlock settings("Simulation", "noUUID", "", 0, "");
      // flags must hold 7 values. Flags 1, 0, 0, 0, 0, 1, 1 ask for the velocity, measure and
      // state files; a zero flag adds no key.
      for (int k = 0; k < 7; ++k)
        if (flags[k] != 0) settings.addKeyValue(kResultFileKeys[k], "yes");
      // the old files are closed before the new ones open
      entry->resultFileManager.reset();
      entry->resultFileManager.reset(model->createResultFileManager(&settings));
      const bool opened =
          entry->resultFileManager != nullptr && !entry->resultFileManager->isErrorOccured();
      // The reason of a failed opening goes to the model's warnings, where getModelWarningString
      // finds it.
      if (!opened && entry->resultFileManager != nullptr)
        entry->simulationObject->appendWarningString(entry->resultFileManager->getErrorString());
      setOk(ok, opened ? 1 : 0);
    } else if (*mode == 2) {
      // Without open files the row is dropped and the status keeps the caller's value.
      if (entry->resultFileManager == nullptr) return;
      if (t == nullptr || q == nullptr || qd == nullptr || qdd == nullptr || lambda == nullptr) {
        setOk(ok, 0);
        return;
      }
      ModelApiState state(model, q, qd, qdd, lambda);
      const bool written = entry->resultFileManager->writeResultsToFile(*t, &state.q, &state.qd,
                                                                        &state.qdd, &state.lambda);
      setOk(ok, written ? 1 : 0);
    } else if (*mode == 3) {
      // Resetting an empty pointer does nothing, so closing twice also answers 1.
      entry->resultFileManager.reset();
      setOk(ok, 1);
    }
  });
}

}  // extern "C"
