/*
 * Keeps models in numbered slots and the matrices built on them in a second list, where each entry
 * names its owner's slot. Lookups turn an index into a pointer, or null when nothing is there.
 * Freeing empties a slot without removing it, so the other indices keep their meaning.
 */
#include "ModelRegistry.h"

#include <algorithm>
#include <cstring>

#include "DAT_ResultFrame.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_ResultFileManager.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "modelapi.h"

ModelRegistry::ModelRegistry() : activeModelIndex(0) {}

ModelRegistry::~ModelRegistry() {
  for (std::size_t slot = 0; slot < models.size(); ++slot) freeModel(slot);
  modelMatrices.clear();
}

ModelRegistry::Model* ModelRegistry::activeModel() {
  if (activeModelIndex < 0 || static_cast<std::size_t>(activeModelIndex) >= models.size())
    return nullptr;
  Model& model = models[static_cast<std::size_t>(activeModelIndex)];
  // A freed slot stays in the list and is recognised by its missing simulation object.
  return model.simulationObject != nullptr ? &model : nullptr;
}

MBS_Model* ModelRegistry::activeMbsModel() {
  Model* model = activeModel();
  return model != nullptr ? model->simulationObject->getModel() : nullptr;
}

void ModelRegistry::freeModel(std::size_t slot) {
  if (slot >= models.size()) return;
  Model& model = models[slot];
  // everything built on the model goes before the simulation object that owns it
  model.resultFileManager.reset();
  // The entries remain with an empty pointer, so matrixAt returns null for them.
  for (Matrix& entry : modelMatrices)
    if (entry.owner == slot) entry.matrix.reset();
  model.resultFrame.reset();
  model.modelInterface.reset();
  model.simulationObject.reset();
}

MBS_GlobalModelMatrix* ModelRegistry::matrixAt(const int* index) {
  if (index == nullptr || *index < 0 || static_cast<std::size_t>(*index) >= modelMatrices.size())
    return nullptr;
  return modelMatrices[static_cast<std::size_t>(*index)].matrix.get();
}

ModelRegistry& modelRegistry() {
  // freed when the library is unloaded, models before matrices' lists
  static ModelRegistry registry;
  return registry;
}

// The buffer must hold MODELAPI_TEXT_SIZE bytes, since all of them are written. Longer text is cut
// to leave room for the final zero.
void copyTextToBuffer(const std::string& text, char* buffer) {
  if (buffer == nullptr) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(MODELAPI_TEXT_SIZE - 1));
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the memset below ends the text
  std::memcpy(buffer, text.data(), n);
  std::memset(buffer + n, 0, MODELAPI_TEXT_SIZE - n);
}
