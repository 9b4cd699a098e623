#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DAT_ResultFrame.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_PluginError.h"
#include "MBS_ResultFileManager.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"

class MBS_Model;

/// The models of the process, one slot per model id (slot i belongs to id i + 1). Slots are
/// never removed: deleting a model empties its slot, so ids are never reused. The matrices
/// form one list over all models; each remembers the slot of its model and is freed with it.
/// One registry per process; not guarded: the exports are called from one thread at a time.
struct ModelRegistry {
  struct Model {
    std::unique_ptr<SIM_SimulationObject> simulationObject;
    std::unique_ptr<SIM_ModelInterface> modelInterface;
    /// read buffer of the stored frames, laid out from the model's blocks
    std::unique_ptr<DAT_ResultFrame> resultFrame;
    /// made by writeResultFile mode 1
    std::unique_ptr<MBS_ResultFileManager> resultFileManager;
  };
  struct Matrix {
    std::unique_ptr<MBS_GlobalModelMatrix> matrix;
    /// slot of the model the matrix belongs to
    std::size_t owner;
  };

  ModelRegistry();
  ~ModelRegistry();

  /// The active model's slot when it holds a model; null otherwise.
  Model* activeModel();
  /// The active model's built model when the slot holds one; null otherwise.
  MBS_Model* activeMbsModel();
  /// Frees a model: its result files and matrices first, then its frame, its model interface
  /// and the simulation object that owns the model.
  void freeModel(std::size_t slot);
  /// The matrix at the index while its model lives; null otherwise.
  MBS_GlobalModelMatrix* matrixAt(const int* index);

  std::vector<Model> models;
  std::vector<Matrix> modelMatrices;
  int32_t activeModelIndex;
  std::string lastCreationError;
};

ModelRegistry& modelRegistry();

/// The text into a buffer of 512 characters: cut to 511, terminated, zeros to the end.
void copyTextToBuffer(const std::string& text, char* buffer);

/// Runs one evaluation of the active model for an entry point: what a plug-in throws out of it
/// ends the call there, with ok -1 and the text in the model's error text.
template <typename Body>
void evaluateGuarded(int* ok, Body body) {
  try {
    body();
  } catch (const MBS_PluginError& error) {
    ModelRegistry::Model* model = modelRegistry().activeModel();
    if (model != nullptr && model->simulationObject != nullptr)
      model->simulationObject->appendErrorString(std::string(error.what()) + "\n");
    if (ok != nullptr) *ok = -1;
  }
}
