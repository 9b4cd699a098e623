// The solver program: talvero <solver-input file> SCREENANDFILE
//
// Reads the solver-input file, builds and runs its simulation and writes the result files and
// the status file "<model>.status" beside the input file; every message also goes to the
// console. Exit codes: 2 success; 1 usage error; 3 the input cannot be run (unreadable file,
// missing or faulty settings, model errors, result files that cannot be opened); 4 the run
// failed (initial state, solver error, end time not reached, a plug-in's exception, or
// SIGTERM, SIGINT or SIGHUP, which end the run after its current step with whole result rows).
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"

namespace {

const int kExitSuccess = 2;
const int kExitUsage = 1;
const int kExitInputFailed = 3;
const int kExitRunFailed = 4;

void onStopSignal(int number) { SIM_SimulationObject::requestInterrupt(number); }

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // a repeated signal (a process group's, say) finds the run ending already; writes go on
  // where they were
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

int runSolverInput(std::string path, std::string outputMode) {
  std::replace(path.begin(), path.end(), '\\', '/');
  auto reader = std::make_unique<IO_TvsFileReader>(path);
  std::string name = reader->getModelName();
  std::string directory = reader->getModelDirectory();
  SIM_SimulationObject simulation(&name, &directory, &outputMode, false);
  if (reader->isErrorOccured()) {
    simulation.reportError(reader->errorText);
    return kExitInputFailed;
  }

  // every block but the settings describes the model
  IO_DataModel* dataModel = reader->getDataModel();
  SIM_ModelInterface modelInterface(&simulation);
  for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
    IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
    if (block->blockType != "Simulation" && block->blockType != "Solver")
      modelInterface.addModelObject(block);
  }
  simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
  simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  // the simulation holds copies of the blocks: the file's are not needed for the run
  reader.reset();

  if (!simulation.create()) return kExitInputFailed;
  if (!simulation.initialize()) return kExitRunFailed;
  simulation.start(false);
  return simulation.getSimulationStatus() == SIM_SimulationObject::statusFinished ? kExitSuccess
                                                                                  : kExitRunFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || std::string(argv[2]) != "SCREENANDFILE") {
    std::fprintf(stderr, "Usage: talvero <solver-input file (.tvs)> SCREENANDFILE\n");
    return kExitUsage;
  }
  installStopSignals();
  try {
    return runSolverInput(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: %s\n", error.what());
    return kExitInputFailed;
  }
}
