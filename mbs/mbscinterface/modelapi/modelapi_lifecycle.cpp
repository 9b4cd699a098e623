// Creating, selecting, deleting, initialising and solving models.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <locale>
#include <memory>
#include <sstream>

#include "DAT_ResultFrame.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "MBS_Model.h"
#include "ModelRegistry.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "SOL_Solver.h"
#include "modelapi.h"

namespace {

// Carries a model from its solver-input file through its runs to its deletion. createTalveroModel
// has buildModel read the file and assemble a registry entry, which is appended only when the
// whole build succeeded. setModelAsActiv stores the slot that runnableSimulation looks up for the
// initialising and solving calls, so those act on the model selected last. Deletion goes by the id
// it is given, not by the selection. Results return through ok pointers, which may be null because
// setOk tests them.
std::string numberText(double value) {
  std::ostringstream stream;
  // The classic locale keeps the decimal point and leaves out digit grouping, whatever global
  // locale the host program has set.
  stream.imbue(std::locale::classic());
  stream.precision(10);
  stream << value;
  return stream.str();
}

// The model of the file, or null with the reason in error.
ModelRegistry::Model buildModel(const std::string& path, const std::string& extraText,
                                std::string* error) {
  ModelRegistry::Model entry;
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::unique_ptr<IO_DataModel> dataModel;
  std::string name;
  std::string directory;
  {
    // The reader lives only in this scope, so the name, the directory and the blocks have to be
    // taken out of it before the closing brace.
    IO_TvsFileReader reader(slashed);
    // a file that cannot be opened or read is named as such
    if (reader.isErrorOccured()) {
      *error = reader.errorText;
      return ModelRegistry::Model();
    }
    name = reader.getModelName();
    directory = reader.getModelDirectory();
    dataModel.reset(new IO_DataModel(name, ""));
    // the file's blocks are taken over
    IO_DataModel* read = reader.getDataModel();
    if (read != nullptr) {
      for (std::unique_ptr<IO_DataModelBlock>& block : read->releaseBlocks()) {
        block->currentKey.clear();
        dataModel->addBlock(block.release());
      }
    }
  }
  std::string mode = extraText;
  entry.simulationObject.reset(new SIM_SimulationObject(&name, &directory, &mode, true));
  SIM_SimulationObject* simulation = entry.simulationObject.get();
  if (simulation->isErrorOccured()) {
    simulation->getErrorString(error);
    return ModelRegistry::Model();
  }
  entry.modelInterface.reset(new SIM_ModelInterface(simulation));

  // At least one Simulation block is needed and as many Solver blocks: two of the one and one of
  // the other are refused. Only the first of each is used below.
  const int32_t numSimulations = dataModel->getNumOfBlocksOfType("Simulation");
  if (numSimulations < 1 || dataModel->getNumOfBlocksOfType("Solver") != numSimulations) {
    *error = "ERROR in tvs file structure!\n";
    return ModelRegistry::Model();
  }
  // the model is what stands before the first settings block
  for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
    IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
    if (block->blockType == "Simulation") break;
    entry.modelInterface->addModelObject(block);
  }
  simulation->setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
  simulation->setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  // The model blocks and both settings blocks must have been handed over before create, and
  // getModel is read only after the error check that follows.
  simulation->create();
  if (simulation->isErrorOccured()) {
    simulation->getErrorString(error);
    return ModelRegistry::Model();
  }

  // the read buffer of the stored frames: the layout of the whole file, checked against the
  // built model and the stored frames
  MBS_Model* model = simulation->getModel();
  std::vector<uint32_t> modes;
  for (unsigned i = 0; i < model->getNumOfBodies(); ++i)
    modes.push_back(model->getNumOfFlexDofOfBody(i));
  entry.resultFrame.reset(new DAT_ResultFrame(dataModel.get(), nullptr, &modes));
  DAT_ResultFrame* frame = entry.resultFrame.get();
  const DAT_ResultFrame* stored = simulation->getResultFrame();
  const uint32_t constraintDof =
      model->getNumOfInnerConstraintDof() + model->getNumOfExternalConstraintDof();
  // A body placed after the settings would count in the frame's layout but not in the built model.
  // Comparing the sizes here keeps a stored frame from being read into a buffer of another length.
  if (frame->numOfPhysicalDof != model->getNumOfPhysicalDof() ||
      frame->numOfConstraintDof != constraintDof || stored == nullptr ||
      stored->getNumberOfDataPerTimeFrame() != frame->getNumberOfDataPerTimeFrame()) {
    *error = "ERROR: The result frames of the file <" + slashed +
             "> do not fit its model! Model blocks after the first <Simulation> block are not "
             "part of the model.\n";
    return ModelRegistry::Model();
  }
  // The buffer starts from defined zeros, which is what it holds until a stored frame has been
  // read into it.
  std::fill(frame->frameData, frame->frameData + frame->getNumberOfDataPerTimeFrame(), 0.0);
  return entry;
}

// The active model when it is usable: it exists and its simulation object holds no error.
SIM_SimulationObject* runnableSimulation() {
  // activeModel yields only slots that hold a model, so simulationObject needs no null test of its
  // own. A model in error counts as not runnable, which makes the callers report 0.
  ModelRegistry::Model* model = modelRegistry().activeModel();
  if (model == nullptr || model->simulationObject->isErrorOccured()) return nullptr;
  return model->simulationObject.get();
}

void setOk(int* ok, int value) {
  if (ok != nullptr) *ok = value;
}

}  // namespace

extern "C" {

MODELAPI_API void createTalveroModel(const char* path, const char* extraText, int* id, char* text) {
  ModelRegistry& registry = modelRegistry();
  std::string error;
  ModelRegistry::Model entry;
  if (path == nullptr) {
    error = "ERROR: No solver-input file given!\n";
  } else {
    // Exceptions must not leave through the C interface, so one derived from std::exception is
    // turned into the error text.
    try {
      entry = buildModel(path, extraText != nullptr ? extraText : "", &error);
    } catch (const std::exception& exception) {
      error = std::string("ERROR: ") + exception.what() + "\n";
      entry = ModelRegistry::Model();
    }
    if (entry.simulationObject == nullptr && error.empty())
      error = "ERROR: The model could not be built!\n";
  }
  // A failed creation takes no slot, so it uses up no id. The active model is not touched on
  // either path.
  if (entry.simulationObject == nullptr) {
    registry.lastCreationError = error;
    if (id != nullptr) *id = -1;
    copyTextToBuffer(registry.lastCreationError, text);
    return;
  }
  registry.models.push_back(std::move(entry));
  // The size after appending is the id: the third model sits in slot 2 and gets id 3. Appending
  // may move the Model entries in memory, so a pointer from activeModel must not be kept across a
  // creation.
  if (id != nullptr) *id = static_cast<int>(registry.models.size());
  copyTextToBuffer(std::string(), text);
}

MODELAPI_API void setModelAsActiv(int* id, int* ok) {
  if (id == nullptr) {
    setOk(ok, 0);
    return;
  }
  // ids below 1 name no model (and INT_MIN - 1 would overflow)
  modelRegistry().activeModelIndex = *id >= 1 ? *id - 1 : -1;
  setOk(ok, 1);
}

MODELAPI_API void deleteTalveroModel(int* id, int* ok) {
  ModelRegistry& registry = modelRegistry();
  // An id whose model is already freed still lies in this range, because its slot remains, and
  // deleting it again reports 1.
  if (id == nullptr || *id < 1 || static_cast<std::size_t>(*id) > registry.models.size()) {
    setOk(ok, 0);
    return;
  }
  registry.freeModel(static_cast<std::size_t>(*id - 1));
  setOk(ok, 1);
}

MODELAPI_API void computeInitialConditions(int* ok) {
  SIM_SimulationObject* simulation = runnableSimulation();
  if (simulation == nullptr) {
    setOk(ok, 0);
    return;
  }
  // A failed initialisation gives -1, so the caller can tell it from the 0 of a model that could
  // not be run at all.
  setOk(ok, simulation->initialize() ? 1 : -1);
}

MODELAPI_API void solveEoM(int* ok) {
  SIM_SimulationObject* simulation = runnableSimulation();
  if (simulation == nullptr) {
    setOk(ok, 0);
    return;
  }
  // the run is synchronous: the status has left "running" when start returns
  simulation->reset();
  // false begins a new run after the reset. solveTimeInterval passes true and leaves the reset
  // out, so that it goes on from the state reached.
  simulation->start(false);
  setOk(ok, simulation->getSimulationStatus() == SIM_SimulationObject::statusFinished ? 1 : 0);
}

MODELAPI_API void solveTimeInterval(double* endTime, int* ok) {
  SIM_SimulationObject* simulation = runnableSimulation();
  if (simulation == nullptr || endTime == nullptr) {
    setOk(ok, 0);
    return;
  }
  // a run on must end after the time the model stands at
  const double now =
      simulation->getSolver() != nullptr ? simulation->getSolver()->getCurrentTime() : 0.0;
  // With the model at 2.0, an end time of 2.0 is refused and 2.1 accepted; infinities and NaN fail
  // isfinite. Without a solver the comparison is against 0.
  if (!(std::isfinite(*endTime) && *endTime > now)) {
    // a refused call leaves the model usable: the reason goes to the warning text
    simulation->appendWarningString("WARNING: The end time <" + numberText(*endTime) +
                                    "> of the interval is not after the current time <" +
                                    numberText(now) + ">!\n");
    setOk(ok, -1);
    return;
  }
  simulation->stop();
  // The end time has to be set before start, which returns only when the run is over.
  simulation->setEndTime(*endTime);
  simulation->start(true);
  setOk(ok, simulation->getSimulationStatus() == SIM_SimulationObject::statusFinished ? 1 : 0);
}

}  // extern "C"
