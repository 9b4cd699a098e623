/*
 * Builds a model from its input blocks, runs a dynamic, static or kinematic solver over it and
 * writes result rows to files and, if asked, to memory. Settings and blocks come first, then
 * create, then start, which calls initialize itself when no initial state is ready. The run
 * methods step the solver, have isStateFinite check the state and pass rows to writeResultRow.
 * Errors gather in the inherited error text, and once it holds anything, initialize and start
 * refuse. The interrupt signal is shared by all objects of the process.
 */
#include "SIM_SimulationObject.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <locale>
#include <sstream>
#include <utility>

#include "DAT_ResultFrame.h"
#include "DAT_ResultManager.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "IO_StatusOutput.h"
#include "IO_TextFunctions.h"
#include "IO_TvsFileReader.h"
#include "MBS_Model.h"
#include "MBS_ModelBuildError.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_PluginError.h"
#include "MBS_ResultFileManager.h"
#include "SOL_Solver.h"
#include "SOL_SolverParameter.h"

namespace {

// Searches of the static solver per run; each has its own iteration budget.
const unsigned kMaxStaticSearches = 10;
// Newton iterations of the kinematic solver per solution, and solutions per run.
const unsigned kMaxKinematicIterations = 1000;
const unsigned kMaxKinematicSolutions = 100000;

std::string slashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A time for a message, in the "C" locale.
std::string timeText(double t) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(10);
  stream << t;
  return stream.str();
}

// The signal that asked the runs to stop; 0 while none has.
volatile std::sig_atomic_t gInterruptSignal = 0;

std::string signalName(int number) {
  switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(number);
  }
}

// Frames the result store allocates before a run; a longer run appends the rest.
const uint32_t kMaxPreallocatedFrames = 10000;

// Index of the first value of the view that is not finite; -1 when all are (or no view).
long firstNonFinite(const MBM_DenseSubVector* view) {
  // A missing view counts as finite, so a model without that part passes the check.
  if (view == nullptr || view->data == nullptr) return -1;
  for (unsigned i = 0; i < view->size; ++i)
    if (!std::isfinite(view->data[i])) return static_cast<long>(i);
  return -1;
}

// True when the text holds a blank, a tab, a line end or another control character.
bool holdsBlankOrControl(const std::string& text) {
  for (char c : text) {
    // Without the cast, bytes above 0x7f would be negative where char is signed and count as
    // control characters; this way UTF-8 letters in an identifier are accepted.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return true;
  }
  return false;
}

}  // namespace

SIM_SimulationObject::SIM_SimulationObject(std::string* name, std::string* directory,
                                           std::string* mode, bool keepFrames)
    : modelName(name != nullptr ? slashPath(*name) : std::string()),
      modelDirectory(directory != nullptr ? slashPath(*directory) : std::string()),
      outputMode(mode != nullptr ? *mode : std::string()),
      keepResultFrames(keepFrames),
      solverKind(solverDynamic),
      simulationTimeEnd(0.0),
      runEndTime(0.0),
      exactOutputTime(true),
      created(false),
      initialized(false),
      advanced(false),
      startRowWritten(false),
      numOfStoredFrames(0),
      lastRowTime(-1.0),
      interrupted(false),
      status(statusIdle) {
  while (modelDirectory.size() > 1 && modelDirectory.back() == '/') modelDirectory.pop_back();
  // The loop above strips trailing slashes but leaves a lone "/", which is joined without a second
  // slash: "/" and "car" give "/car", "runs/" and "car" give "runs/car", and an empty directory
  // gives just "car".
  std::string base = modelName;
  if (modelDirectory == "/")
    base = "/" + modelName;
  else if (!modelDirectory.empty())
    base = modelDirectory + "/" + modelName;
  outputManager.reset(new IO_OutputManager(modelDirectory, modelName, base + ".status",
                                           outputMode == "SCREENANDFILE", true));
  // a fresh status file for this run
  IO_StatusOutput* statusOutput = outputManager->statusOutput;
  if (statusOutput->openFileToWrite()) {
    statusOutput->closeFile();
  } else {
    // A status file that cannot be created is only a warning and does not stop the run; the status
    // output's own error text is cleared once it has been turned into this message.
    const std::string text =
        "WARNING: Status file <" + statusOutput->path + "> could not be created!";
    appendWarningString(text + "\n");
    statusOutput->errorText.clear();
    writeStatusMessage(text);
  }
}

SIM_SimulationObject::~SIM_SimulationObject() {
  // the solver and the result files use the model, and all of them the output manager
  solver.reset();
  resultFileManager.reset();
  resultManager.reset();
  resultFrame.reset();
  model.reset();
  dataModel.reset();
  outputManager.reset();
}

// Gives up ownership of the model and its data so that the destructor does not free them. Only one
// pair is kept per process: once something is held, further calls do nothing and those objects
// free their models as usual. Afterwards model is null here, so no run may follow.
void SIM_SimulationObject::leaveModelToProcessEnd() {
  // held here, so that what is left reads as reachable, not as a leak, at the process's end
  static MBS_Model* leftModel = nullptr;
  static IO_DataModel* leftDataModel = nullptr;
  if (leftModel == nullptr && leftDataModel == nullptr) {
    leftModel = model.release();
    leftDataModel = dataModel.release();
  }
}

void SIM_SimulationObject::setSimulationSettings(IO_DataModelBlock* block) {
  // The block is copied, so the caller keeps its own. Null removes earlier settings, and create
  // then reports the block as missing.
  simulationBlock.reset(block != nullptr ? new IO_DataModelBlock(*block) : nullptr);
}

void SIM_SimulationObject::setSolverSettings(IO_DataModelBlock* block) {
  solverBlock.reset(block != nullptr ? new IO_DataModelBlock(*block) : nullptr);
}

void SIM_SimulationObject::addModelBlock(IO_DataModelBlock* block) {
  if (block != nullptr) modelBlocks.emplace_back(new IO_DataModelBlock(*block));
}

void SIM_SimulationObject::takeModelBlock(std::unique_ptr<IO_DataModelBlock> block) {
  // Takes the block over without a copy, unlike addModelBlock.
  if (block != nullptr) modelBlocks.push_back(std::move(block));
}

// Both collects the text and prints it. Where the solver or model has already printed a text, the
// code calls appendErrorLine alone, so that it does not appear twice.
void SIM_SimulationObject::reportError(const std::string& text) {
  appendErrorLine(text);
  writeStatusMessage(text);
}

void SIM_SimulationObject::appendErrorLine(const std::string& text) {
  if (text.empty()) return;
  appendErrorString(text);
  if (text.back() != '\n') appendErrorString("\n");
}

void SIM_SimulationObject::writeStatusMessage(const std::string& text) {
  outputManager->writeStatusMessage(text);
}

bool SIM_SimulationObject::create() {
  // The work is done once, whether it succeeds or not; a later call only tells whether errors have
  // been collected since.
  if (created) return !isErrorOccured();
  created = true;
  if (simulationBlock == nullptr)
    reportError("ERROR: No <Simulation> block found! Please check your input file!");
  if (solverBlock == nullptr)
    reportError("ERROR: No <Solver> block found! Please check your input file!");
  if (isErrorOccured()) return false;
  // result files and lookups name every element by its identifier, and the identifier lines
  // of the result files are split at blanks
  for (const std::unique_ptr<IO_DataModelBlock>& block : modelBlocks) {
    const std::string key = tvsIdentifierKey(block->blockType);
    // Block types without an identifier key, and data objects, need no identifier.
    if (key.empty() || block->blockType == "DataObject") continue;
    std::string identifier = block->uuid;
    // Works on a copy, so blanks around the identifier do not count against it, while a blank
    // inside, as in "front left", is refused. The loop goes on after a bad block, so one attempt
    // reports the errors of all blocks.
    trimBlanks(identifier);
    if (identifier.empty())
      block->errorString += "ERROR: Key <" + key +
                            "> not found in read list of keys! Please check your input file!\n";
    else if (holdsBlankOrControl(identifier))
      block->errorString += "ERROR: Key <" + key +
                            "> holds white space or a control character! Please check your "
                            "input file!\n";
    else
      continue;
    reportError(block->getErrorString());
  }
  if (isErrorOccured()) {
    reportError("ERROR: The model <" + modelName + "> has errors! The simulation is not started!");
    return false;
  }

  dataModel.reset(new IO_DataModel(modelName, modelDirectory));
  // Each block's ownership moves to the data model, leaving null pointers behind, which is why the
  // list is cleared afterwards.
  for (std::unique_ptr<IO_DataModelBlock>& block : modelBlocks)
    dataModel->addBlock(block.release());
  modelBlocks.clear();

  // the model prints every text it collects
  try {
    model.reset(MBS_Model::makeModel(dataModel.get(), outputManager.get()));
  } catch (const MBS_ModelBuildError& error) {
    reportError(error.what());
    return false;
  }
  if (model == nullptr) {
    reportError("ERROR: The model could not be built!");
    return false;
  }
  if (model->isErrorOccured()) {
    const std::string& text = model->getErrorString();
    // A text from the model stops the build only if it contains "ERROR"; otherwise it is kept as a
    // warning.
    if (text.find("ERROR") != std::string::npos) {
      appendErrorLine(text);
      reportError("ERROR: The model <" + modelName +
                  "> has errors! The simulation is not started!");
      return false;
    }
    appendWarningString(text);
  }
  if (model->getNumOfPhysicalDof() == 0) {
    reportError("ERROR: The model <" + modelName +
                "> has no degrees of freedom! The simulation is not started!");
    return false;
  }

  const std::string& kind = solverBlock->subName;
  // Letter case decides here: "NEWTON" selects the static solver and "Newton" the kinematic one.
  // Any other name is treated as dynamic for now, and makeSolver returning null below is what
  // reveals an unknown one.
  if (kind == "NEWTON")
    solverKind = solverStatic;
  else if (kind == "Newton")
    solverKind = solverKinematic;
  else
    solverKind = solverDynamic;
  if (solverKind == solverDynamic && !readTimeSettings()) return false;
  if (solverKind != solverDynamic) {
    // the time keys do not steer these solvers, but a value that is no finite number is no
    // setting either
    for (const char* key : {"SimulationTimeEnd", "OutputTimeStepSize", "OutputTimeBegin"}) {
      if (!simulationBlock->hasKey(key)) continue;
      double value = 0.0;
      // getValue reports an unreadable value by lengthening the error text. Comparing lengths
      // shows whether it did so for this key, so that such a key does not get a second message
      // about being finite.
      const std::size_t errorLength = simulationBlock->errorString.size();
      simulationBlock->getValue(key, &value, IO_DOUBLE);
      if (simulationBlock->errorString.size() == errorLength && !std::isfinite(value))
        simulationBlock->errorString += "ERROR: Key <" + std::string(key) +
                                        "> must be a finite number! Please check your input "
                                        "file!\n";
    }
    if (simulationBlock->isErrorOccured()) {
      reportError(simulationBlock->getErrorString());
      return false;
    }
    // written by the studio into every simulation block; no setting of these solvers
    simulationBlock->hasKey("isExactOutputTimeEnforced");
  }

  // the solver block is the debug block too
  solver.reset(SOL_Solver::makeSolver(model.get(), solverBlock.get(), outputManager.get(),
                                      solverBlock.get()));
  if (solver == nullptr) {
    solverBlock->errorString += "ERROR: Type of solver: " + kind + " not valid!\n";
    reportError(solverBlock->getErrorString());
    return false;
  }
  if (!solver->errorText.empty()) {
    // the solver has printed its banner
    appendErrorLine(solver->errorText);
    return false;
  }
  // a largest step below 1e-12 of the end time needs more steps than any run takes; below
  // about 1e-16 of it the steps would stop advancing the time at all
  if (solverKind == solverDynamic && solver->parameter != nullptr &&
      solver->parameter->solverMaxTimeStep < simulationTimeEnd * 1e-12)
    solverBlock->errorString +=
        "ERROR: Key <SolverMaxTimeStep> is too small for the simulation end time! Please check "
        "your input file!\n";
  // keys the solver's other parts read (its debug settings)
  if (solverBlock->isErrorOccured()) {
    reportError(solverBlock->getErrorString());
    return false;
  }

  resultFileManager.reset(model->createResultFileManager(simulationBlock.get()));
  if (resultFileManager == nullptr) {
    reportError("ERROR: The result files of model <" + modelName + "> could not be created!");
    return false;
  }
  if (resultFileManager->isErrorOccured()) {
    reportError(resultFileManager->getErrorString());
    return false;
  }
  // a result-file switch that does not read as yes or no
  if (simulationBlock->isErrorOccured()) {
    reportError(simulationBlock->getErrorString());
    return false;
  }
  // keys that no reader has asked for: a misspelt key would silently take its default
  std::string unused =
      simulationBlock->getUnusedKeyWarnings() + solverBlock->getUnusedKeyWarnings();
  // Must come after every reader above has asked for its keys, and before releaseModelBlocks gives
  // up the blocks; called earlier, it would warn about keys still to be read.
  for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i)
    unused += dataModel->getBlock(static_cast<uint32_t>(i))->getUnusedKeyWarnings();
  if (!unused.empty()) {
    appendWarningString(unused);
    unused.pop_back();
    writeStatusMessage(unused);
  }
  // The frame layout is taken from the data model's blocks, so the store has to be made before
  // most of them are released.
  if (keepResultFrames && !createResultStore()) return false;
  releaseModelBlocks();
  return true;
}

// Keeps of the input only what is needed after the build: the body identifiers, in block order,
// for the messages of isStateFinite, and the data objects, which go back into the data model so
// that SIM_ModelInterface can still find them by name. The other blocks are let go.
void SIM_SimulationObject::releaseModelBlocks() {
  for (std::unique_ptr<IO_DataModelBlock>& block : dataModel->releaseBlocks()) {
    if (block->blockType == "Body")
      bodyIdentifiers.push_back(std::move(block->uuid));
    else if (block->blockType == "DataObject")
      dataModel->addBlock(block.release());
  }
}

bool SIM_SimulationObject::createResultStore() {
  // a flexible body's frame entry holds the modes of the built body
  std::vector<uint32_t> modes;
  for (unsigned i = 0; i < model->getNumOfBodies(); ++i)
    modes.push_back(model->getNumOfFlexDofOfBody(i));
  resultFrame.reset(new DAT_ResultFrame(dataModel.get(), simulationBlock.get(), &modes));
  const uint32_t constraintDof =
      model->getNumOfInnerConstraintDof() + model->getNumOfExternalConstraintDof();
  // storeResultFrame copies whole vectors by these counts, so a frame laid out for other numbers
  // than the model's would mix up the values. The store is refused instead.
  if (resultFrame->numOfPhysicalDof != model->getNumOfPhysicalDof() ||
      resultFrame->numOfConstraintDof != constraintDof) {
    reportError("ERROR: The result frames of model <" + modelName + "> hold " +
                std::to_string(resultFrame->numOfPhysicalDof) + " physical and " +
                std::to_string(resultFrame->numOfConstraintDof) +
                " constraint degrees of freedom, the model " +
                std::to_string(model->getNumOfPhysicalDof()) + " and " +
                std::to_string(constraintDof) + "!");
    resultFrame.reset();
    return false;
  }
  const uint32_t frames =
      std::min(resultFrame->getApproxNumberOfTimeFrames(), kMaxPreallocatedFrames);
  resultManager.reset(
      DAT_ResultManager::makeResultManager(frames, resultFrame->getNumberOfDataPerTimeFrame()));
  // the pre-allocated frames hold nothing yet
  resultManager->resetSizeOfContainer();
  return true;
}

// Fills the single reusable frame buffer from the solver and the model, then appends it to the
// result store. Every part of the buffer is written anew, since it still holds the values of the
// row before.
void SIM_SimulationObject::storeResultFrame(double t) {
  DAT_ResultFrame& frame = *resultFrame;
  frame.setTime(t);
  // the four blocks have the model's lengths (checked when the store was made)
  const MBM_DenseStandAloneVector* blocks[] = {solver->q.wholeVector, solver->qd.wholeVector,
                                               solver->qdd.wholeVector, solver->lambda.wholeVector};
  double* targets[] = {frame.pointer2Q, frame.pointer2Qd, frame.pointer2Qdd, frame.pointer2Lambda};
  const uint32_t counts[] = {frame.numOfPhysicalDof, frame.numOfPhysicalDof, frame.numOfPhysicalDof,
                             frame.numOfConstraintDof};
  for (int k = 0; k < 4; ++k) {
    // Copies as many values as both sides have and sets the rest to zero. If a vector is missing,
    // n is 0 and the whole block becomes zeros rather than repeating the previous row.
    const uint32_t n = blocks[k] != nullptr ? std::min(counts[k], blocks[k]->size) : 0u;
    if (n > 0) std::copy(blocks[k]->data, blocks[k]->data + n, targets[k]);
    std::fill(targets[k] + n, targets[k] + counts[k], 0.0);
  }
  // per body its position and rotation matrix, then its modal coordinates
  model->getCurrentStateResultFileBlock(&solver->q, &frame.vecOfBodyStates);
  for (std::size_t i = 0; i < frame.vecOfBodyStates.size(); ++i) {
    const MBM_DenseSubVector* modal =
        i < solver->q.flexibleViews.size() ? solver->q.flexibleViews[i] : nullptr;
    // The first 12 values of a body's entry are its 3 position and 9 rotation values, so an entry
    // of 20 has room for 8 modal coordinates and any further ones are left out.
    if (modal != nullptr && modal->data != nullptr && frame.vecOfBodyStateCounts[i] >= 12)
      std::copy(modal->data,
                modal->data + std::min(modal->size, frame.vecOfBodyStateCounts[i] - 12),
                frame.vecOfBodyStates[i] + 12);
  }
  for (std::size_t i = 0; i < frame.vecOfMeasures.size(); ++i)
    *frame.vecOfMeasures[i] = model->getMeasureValue(static_cast<unsigned>(i));
  // the force entries are not filled from the model in this version: they follow the body
  // states and measures and are stored as zeros
  double* forces = frame.frameData + frame.offsetOfLambda + frame.numOfConstraintDof +
                   frame.numOfBodyStateData + static_cast<uint32_t>(frame.vecOfMeasures.size());
  std::fill(forces, frame.frameData + frame.numberOfDataPerTimeFrame, 0.0);
  resultManager->writeFrame(numOfStoredFrames, frame.frameData);
  // Index of the next frame; wherever the container is emptied, this has to go back to 0 with it.
  ++numOfStoredFrames;
}

bool SIM_SimulationObject::readTimeSettings() {
  IO_DataModelBlock* block = simulationBlock.get();
  double outputBegin = 0.0;
  double outputStep = 0.0;
  simulationTimeEnd = 0.0;
  block->getValue("SimulationTimeEnd", &simulationTimeEnd, IO_DOUBLE);
  block->getValue("OutputTimeStepSize", &outputStep, IO_DOUBLE);
  // An optional key that is absent keeps its default: output from time 0, and exact output times.
  if (block->hasKey("OutputTimeBegin")) block->getValue("OutputTimeBegin", &outputBegin, IO_DOUBLE);
  if (block->hasKey("isExactOutputTimeEnforced"))
    block->getValue("isExactOutputTimeEnforced", &exactOutputTime);
  // The ranges are checked only if all keys could be read. Otherwise the 0 left by an unreadable
  // key would bring a second, misleading message.
  if (!block->isErrorOccured()) {
    if (!(std::isfinite(simulationTimeEnd) && simulationTimeEnd > 0.0))
      block->errorString +=
          "ERROR: Key <SimulationTimeEnd> must be a positive number! Please check your input "
          "file!\n";
    // For an end time of 10 the smallest step accepted is 1e-11.
    if (!(std::isfinite(outputStep) && outputStep > 0.0))
      block->errorString +=
          "ERROR: Key <OutputTimeStepSize> must be a positive number! Please check your input "
          "file!\n";
    // more rows than any run writes; below about 1e-16 of the end time the output times would
    // stop advancing and the run would never end
    else if (std::isfinite(simulationTimeEnd) && outputStep < simulationTimeEnd * 1e-12)
      block->errorString +=
          "ERROR: Key <OutputTimeStepSize> is too small for the simulation end time! Please "
          "check your input file!\n";
    if (!(std::isfinite(outputBegin) && outputBegin >= 0.0 && outputBegin <= simulationTimeEnd))
      block->errorString +=
          "ERROR: Key <OutputTimeBegin> must lie between 0 and the simulation end time! Please "
          "check your input file!\n";
  }
  if (block->isErrorOccured()) {
    reportError(block->getErrorString());
    return false;
  }
  outputTimes = SIM_OutputTimes(outputBegin, outputStep);
  // setEndTime may move runEndTime for a continued run, while simulationTimeEnd keeps the value
  // from the settings.
  runEndTime = simulationTimeEnd;
  return true;
}

bool SIM_SimulationObject::initialize() {
  if (solver == nullptr || isErrorOccured()) return false;
  // Cleared first, so that each early return below leaves the object without a usable state and
  // the next start has to compute it again.
  initialized = false;
  // a new initial state starts at time 0 and begins a new set of stored frames
  if (advanced) solver->reset();
  if (resultManager != nullptr) {
    resultManager->resetSizeOfContainer();
    numOfStoredFrames = 0;
  }
  // The initial positions and velocities have to be in the solver's vectors before its initialize
  // works on them.
  model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
  solver->setEndTime(solverKind == solverDynamic ? runEndTime : 0.0);
  solver->setEndTimeEnforced(solverKind == solverDynamic && exactOutputTime);
  // The solver's error text only grows from call to call, so the part beyond this length is what
  // the present call has added.
  const std::size_t errorLength = solver->errorText.size();
  bool ok = false;
  try {
    ok = solver->initialize();
  } catch (const MBS_PluginError& error) {
    reportError(error.what());
    reportError("ERROR: The initial state of model <" + modelName + "> could not be computed!");
    return false;
  }
  // A new error text counts as a failure even if the solver returned true.
  if (!ok || solver->errorText.size() != errorLength) {
    // the solver has printed the reason
    appendErrorLine(solver->errorText.substr(errorLength));
    reportError("ERROR: The initial state of model <" + modelName + "> could not be computed!");
    return false;
  }
  // isStateFinite has already reported which value is at fault; the message here adds what follows
  // from it.
  if (!isStateFinite()) {
    reportError("ERROR: The initial state of model <" + modelName + "> could not be computed!");
    return false;
  }
  initialized = true;
  advanced = false;
  startRowWritten = false;
  return true;
}

void SIM_SimulationObject::reset() {
  if (solver == nullptr) return;
  status = statusIdle;
  // An initial state that no step has touched yet is as good as new, so it is kept and not
  // computed a second time.
  if (initialized && !advanced) return;
  solver->reset();
  initialized = false;
}

void SIM_SimulationObject::stop() {}

// Does nothing but test and set a volatile sig_atomic_t, which a signal handler is allowed to do.
// The first signal wins, and 0 is stored as -1 because 0 means that none has come. Nothing sets
// the value back, so a later run in the same process stops at its first check as well.
void SIM_SimulationObject::requestInterrupt(int signalNumber) {
  if (gInterruptSignal == 0) gInterruptSignal = signalNumber != 0 ? signalNumber : -1;
}

int SIM_SimulationObject::interruptSignal() { return gInterruptSignal; }

bool SIM_SimulationObject::isInterrupted() {
  if (gInterruptSignal == 0) return false;
  // Remembered per run, so that finishRun can tell an interrupted run from a failed one.
  interrupted = true;
  return true;
}

// Takes effect for start(true); start(false) goes back to the end time of the settings.
void SIM_SimulationObject::setEndTime(double endTime) { runEndTime = endTime; }

// Runs to the end time, either afresh or, with continueRun, on from the solver's present time. A
// fresh run empties the frame store and discards a state that has advanced, but uses one that
// initialize has just prepared. Whichever solver runs, the outcome ends up in status and the error
// text, not in a return value.
void SIM_SimulationObject::start(bool continueRun) {
  if (solver == nullptr || isErrorOccured()) {
    // Set directly, because finishRun asks the solver for its time and there may be no solver
    // here.
    status = statusFailed;
    return;
  }
  bool writeStartRow = false;
  if (!continueRun && resultManager != nullptr) {
    resultManager->resetSizeOfContainer();
    numOfStoredFrames = 0;
  }
  if (!continueRun) {
    if (initialized && advanced) reset();
    if (!initialized) {
      if (!initialize()) {
        finishRun(false);
        return;
      }
    }
    // Undoes an earlier setEndTime, so a fresh run always covers the configured span.
    runEndTime = simulationTimeEnd;
    writeStartRow = true;
  } else if (!initialized) {
    if (!initialize()) {
      finishRun(false);
      return;
    }
    writeStartRow = true;
  } else {
    // the first run on from an initial state computed by initialize
    writeStartRow = !startRowWritten;
  }
  status = statusRunning;
  interrupted = false;
  // Has to be caught here: for NaN getNextTime returns false at once and the run would count as
  // finished, and for plus infinity it would go on without end.
  if (solverKind == solverDynamic && !std::isfinite(runEndTime)) {
    reportError("ERROR: The end time <" + timeText(runEndTime) + "> is not a number!");
    finishRun(false);
    return;
  }

  bool ok = false;
  try {
    const double t = solver->getCurrentTime();
    // If output begins at time 2, a dynamic run starting at 0 writes no start row. The solvers
    // without time steps write theirs in any case.
    if (writeStartRow && (solverKind != solverDynamic || outputTimes.isOutputDue(t)) &&
        !writeResultRow(t)) {
      finishRun(false);
      return;
    }
    // Set even if no row was due, so that a continued run does not add a start row in the middle
    // of the results.
    startRowWritten = true;
    if (solverKind == solverStatic)
      ok = runStatic();
    else if (solverKind == solverKinematic)
      ok = runKinematic();
    else
      ok = runDynamic();
  } catch (const MBS_PluginError& error) {
    // the step is abandoned where the plug-in threw
    reportError(error.what());
    ok = false;
  }
  finishRun(ok);
}

bool SIM_SimulationObject::runDynamic() {
  double t = solver->getCurrentTime();
  double target = 0.0;
  // Goes from one output time to the next. With output from 0, step 0.4 and end time 1 the targets
  // are 0.4, 0.8 and 1, since 1.2 is replaced by the end time. If the end is already reached, the
  // loop does not run and the call succeeds.
  while (outputTimes.getNextTime(t, runEndTime, &target)) {
    solver->setEndTime(target);
    if (!stepUntilDone(0)) return false;
    // The row and the next target use the time the solver really reached. Should a step go past
    // several output times, they share one row.
    t = solver->getCurrentTime();
    if (!writeResultRow(t)) return false;
    // Checked after the row, so the state just reached is in the result files before the run ends.
    if (isInterrupted()) return false;
  }
  return true;
}

bool SIM_SimulationObject::runStatic() {
  for (unsigned search = 0; search < kMaxStaticSearches; ++search) {
    const std::size_t errorLength = solver->errorText.size();
    // One call is a whole search with its own iterations. A search that ends without equilibrium
    // is followed by another from the state it reached, up to the limit, and only the equilibrium
    // gets a row.
    const bool done = solver->solveNextStep();
    advanced = true;
    if (solver->errorText.size() != errorLength) {
      // the solver has printed its banner
      appendErrorLine(solver->errorText.substr(errorLength));
      return false;
    }
    if (!isStateFinite()) return false;
    if (done) return writeResultRow(solver->getCurrentTime());
    if (isInterrupted()) return false;
  }
  reportError("ERROR: No static equilibrium found in <" + std::to_string(kMaxStaticSearches) +
              "> searches!");
  return false;
}

bool SIM_SimulationObject::runKinematic() {
  for (unsigned solution = 0; solution < kMaxKinematicSolutions; ++solution) {
    // Solves for the actors' present positions before anything is written.
    if (!stepUntilDone(kMaxKinematicIterations)) return false;
    // The row must be written before isFinalStateReached, because that call also moves an actor
    // and the solution would then no longer match the model. For the same reason it is called only
    // once per solution.
    if (!writeResultRow(solver->getCurrentTime())) return false;
    // moves the first actor that has not arrived one step on
    if (model->isFinalStateReached()) return true;
    if (isInterrupted()) return false;
  }
  reportError("ERROR: The actors have not reached their targets after <" +
              std::to_string(kMaxKinematicSolutions) + "> kinematic solutions!");
  return false;
}

// Calls the solver until it reports that it is done; maxCalls limits the calls, and 0 means no
// limit. On failure the reason is already in the error text, except after an interrupt, which
// finishRun reports.
bool SIM_SimulationObject::stepUntilDone(unsigned maxCalls) {
  const std::size_t errorLength = solver->errorText.size();
  for (unsigned calls = 1;; ++calls) {
    const bool done = solver->solveNextStep();
    // Set before the result is looked at: even a failed step may have changed the state, so the
    // next initialize has to reset the solver.
    advanced = true;
    if (solver->errorText.size() != errorLength) {
      const std::string text = solver->errorText.substr(errorLength);
      appendErrorLine(text);
      // the HHT step leaves its stop text to the caller; the Newton solvers print theirs
      if (solverKind == solverDynamic) writeStatusMessage(text);
      return false;
    }
    if (!isStateFinite()) return false;
    // Tested before the interrupt, so a step that has reached its target still gets its row.
    if (done) break;
    if (isInterrupted()) return false;
    // Counting starts at 1, so with a limit of 1000 the error comes after the thousandth call that
    // is not done.
    if (maxCalls != 0 && calls >= maxCalls) {
      reportError("ERROR: No kinematic solution found in <" + std::to_string(maxCalls) +
                  "> iterations!");
      return false;
    }
  }
  // Being done is not enough: a solver that gives up early would otherwise have its state written
  // as if the target had been reached.
  if (!solver->isEndTimeReached()) {
    reportError("ERROR: The solver has stopped before the end time!");
    return false;
  }
  return true;
}

// Looks for the first value that is not finite and reports its owner, going through positions,
// then velocities, accelerations and constraint multipliers. Only that first one is named, since
// bad values soon spread through the whole state.
bool SIM_SimulationObject::isStateFinite() {
  // the Newton solvers leave velocities, accelerations and multipliers unset
  const bool dynamic = solverKind == solverDynamic;
  struct Part {
    const char* what;
    const MBS_ModelPhysicalDofVector* vector;
  };
  const Part parts[] = {{"position", &solver->q},
                        {"velocity", dynamic ? &solver->qd : nullptr},
                        {"acceleration", dynamic ? &solver->qdd : nullptr}};
  std::string element;
  const char* what = nullptr;
  // Bodies are numbered from 1 in the message if no identifier is known, so index 0 reads as body
  // <1>.
  const unsigned numBodies = model->getNumOfBodies();
  for (const Part& part : parts) {
    if (part.vector == nullptr) continue;
    for (unsigned b = 0; b < numBodies && b < part.vector->bodyViews.size(); ++b)
      if (firstNonFinite(part.vector->bodyViews[b]) >= 0) {
        // a model that runs has built every body block, in block order
        element = "body <" +
                  (b < bodyIdentifiers.size() ? bodyIdentifiers[b] : std::to_string(b + 1)) + ">";
        what = part.what;
        break;
      }
    if (what != nullptr) break;
  }
  const MBS_ModelConstraintDofVector& lambda = solver->lambda;
  // The multipliers are examined only if all body values were finite, and only those of the
  // external constraints.
  if (what == nullptr && dynamic && lambda.externalView != nullptr) {
    const long row = firstNonFinite(lambda.externalView);
    if (row >= 0) {
      const std::size_t r = static_cast<std::size_t>(row);
      const std::string id = lambda.rowIdentifier(static_cast<unsigned>(r));
      element = !id.empty() ? "constraint <" + id + ">"
                            : "constraint row <" + std::to_string(r + 1) + ">";
      what = "Lagrange multiplier";
    }
  }
  if (what == nullptr) return true;
  reportError("ERROR: The " + std::string(what) + " of " + element + " is not finite at time <" +
              timeText(solver->getCurrentTime()) + ">!");
  return false;
}

bool SIM_SimulationObject::writeResultRow(double t) {
  if (resultManager != nullptr) storeResultFrame(t);
  // Taken before anything is written, so that cutFilesTo can remove a half-written row from every
  // file and all of them end at the same time.
  const std::vector<long long> sizes = resultFileManager->getFileSizes();
  const bool written = resultFileManager->writeResultsToFile(t, &solver->q, &solver->qd,
                                                             &solver->qdd, &solver->lambda);
  const std::string element = resultFileManager->getNonFiniteElement();
  if (!element.empty()) {
    reportError("ERROR: The value of " + element + " is not finite at time <" + timeText(t) + ">!");
    return false;
  }
  if (written) {
    // Negative until the first row is written; as runs start at time 0, the messages can tell from
    // the sign that the files hold no row.
    lastRowTime = t;
    return true;
  }
  // a full disk or the file-size limit: every file ends with the last row block written whole
  resultFileManager->cutFilesTo(sizes);
  reportError(resultFileManager->getErrorString() +
              "ERROR: The result files could not be written at time <" + timeText(t) + ">! " +
              (lastRowTime < 0.0
                   ? std::string("The result files hold no row.")
                   : "The result files end at time <" + timeText(lastRowTime) + ">."));
  return false;
}

// Sets the final status and writes the closing message; the particular cause of a failure has been
// reported by the method that found it.
void SIM_SimulationObject::finishRun(bool success) {
  const double t = solver->getCurrentTime();
  if (success) {
    status = statusFinished;
    writeStatusMessage("Simulation finished successfully at time <" + timeText(t) + ">.");
    return;
  }
  // The messages below fill the error text, so after a failed run this object refuses further
  // calls of initialize and start.
  status = statusFailed;
  if (interrupted) {
    reportError("ERROR: Simulation interrupted by " + signalName(gInterruptSignal) + " at time <" +
                timeText(t) + ">! " +
                (lastRowTime < 0.0
                     ? std::string("The result files hold no row.")
                     : "The result files end at time <" + timeText(lastRowTime) + ">."));
    return;
  }
  // Only the dynamic solver has an end time to compare with; for the others the message just says
  // that there is no solution.
  if (solverKind == solverDynamic)
    reportError("ERROR: Simulation stopped at time <" + timeText(t) + "> before the end time <" +
                timeText(runEndTime) + "> was reached!");
  else
    reportError("ERROR: Simulation stopped without a solution!");
}
