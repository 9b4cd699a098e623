// The solver program: talvero <solver-input file> SCREENANDFILE
//
// Reads the solver-input file, builds and runs its simulation and writes the result files and
// the status file "<model>.status" beside the input file; every message also goes to the
// console. Exit codes: 2 success; 1 usage error; 3 the input cannot be run (unreadable file,
// missing or faulty settings, model errors, result files that cannot be opened); 4 the run
// failed (initial state, solver error, end time not reached, a plug-in's exception, a result
// file that cannot be written (a full disk or the file-size limit), or SIGTERM, SIGINT or
// SIGHUP, which end the run after its current step with whole result rows; a second one of
// them ends the process at once).
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_SimulationObject.h"

namespace {

const int kExitSuccess = 2;
const int kExitUsage = 1;
const int kExitInputFailed = 3;
const int kExitRunFailed = 4;

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The first stop signal asks the run to end after its step and gives the three signals their
// default action back, so that a second one ends a run that no longer reaches the end of a step
// (a plug-in that never returns, say).
void onStopSignal(int number) {
  SIM_SimulationObject::requestInterrupt(number);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (int stop : kStopSignals) sigaction(stop, &fallback, nullptr);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kStopSignals) sigaddset(&action.sa_mask, number);
  // writes interrupted by the first signal go on where they were
  action.sa_flags = SA_RESTART;
  for (int number : kStopSignals) sigaction(number, &action, nullptr);
  // a write beyond the file-size limit fails (EFBIG) instead of killing the process, and the
  // run ends as on a full disk
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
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

  // every block but the settings describes the model; the simulation takes the file's blocks
  // over and copies the first settings blocks
  IO_DataModel* dataModel = reader->getDataModel();
  simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
  simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  for (std::unique_ptr<IO_DataModelBlock>& block : dataModel->releaseBlocks())
    if (block->blockType != "Simulation" && block->blockType != "Solver")
      simulation.takeModelBlock(std::move(block));
  reader.reset();

  const bool created = simulation.create();
  const bool initialized = created && simulation.initialize();
  if (initialized) simulation.start(false);
  // the process ends next: freeing the model would only cost time
  simulation.leaveModelToProcessEnd();
  if (!created) return kExitInputFailed;
  if (!initialized) return kExitRunFailed;
  return simulation.getSimulationStatus() == SIM_SimulationObject::statusFinished ? kExitSuccess
                                                                                  : kExitRunFailed;
}

}  // namespace

int main(int argc, char** argv) {
  installSignalHandlers();
  if (argc != 3 || argv[1][0] == '\0' || std::string(argv[2]) != "SCREENANDFILE") {
    std::fprintf(stderr, "Usage: talvero <solver-input file (.tvs)> SCREENANDFILE\n");
    return kExitUsage;
  }
  try {
    return runSolverInput(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: %s\n", error.what());
    return kExitInputFailed;
  }
}
