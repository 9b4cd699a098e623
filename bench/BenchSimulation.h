// A simulation of the solver program built from a model file, for the benchmarks that time runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_SimulationObject.h"

namespace bench {

// The file's model in a simulation that writes result files only, created and initialised;
// `ok` is false when the file, the model or its initialisation failed. As in the solver
// program, the simulation takes the file's model blocks over. The texts the simulation points
// to live here.
struct FileSimulation {
  explicit FileSimulation(const std::string& path)
      : FileSimulation(std::make_unique<IO_TvsFileReader>(path)) {}

  std::string name, directory, outputMode = "FILE";
  SIM_SimulationObject simulation;
  bool ok = false;

 private:
  explicit FileSimulation(std::unique_ptr<IO_TvsFileReader> file)
      : name(file->getModelName()),
        directory(file->getModelDirectory()),
        simulation(&name, &directory, &outputMode, false) {
    // as the solver program: the model blocks taken over, the settings copied
    IO_DataModel* dataModel = file->getDataModel();
    simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
    simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
    for (std::unique_ptr<IO_DataModelBlock>& block : dataModel->releaseBlocks())
      if (block->blockType != "Simulation" && block->blockType != "Solver")
        simulation.takeModelBlock(std::move(block));
    ok = !file->isErrorOccured();
    file.reset();
    ok = ok && simulation.create() && simulation.initialize();
  }
};

}  // namespace bench
