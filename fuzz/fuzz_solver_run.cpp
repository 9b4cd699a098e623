// The solver program's path in-process: read a solver-input file, build its simulation,
// initialise it and take one solver step, towards 1e-6 s; one step whatever the step-size
// settings, and a static search of at most 20 Newton iterations of at most 20 trials (a slowly
// converging model takes the whole budget, 1000 iterations by default), so that the time an
// input takes stays bounded.
#include <cstdint>
#include <string>

#include "FZ_InputFile.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "SOL_Solver.h"

namespace {

void capStaticBudget(IO_DataModelBlock* block) {
  if (block == nullptr || block->subName != "NEWTON") return;
  for (const char* key : {"MaxNumberOfIterations", "MaxNumberOfStepSizeReductions"}) {
    if (!block->hasKey(key)) {
      block->addKeyValue(key, "20");
      continue;
    }
    IO_DataModelBlock copy(*block);  // a value that does not read stays for the solver to refuse
    uint32_t value = 0;
    copy.getValue(key, &value);
    if (!copy.isErrorOccured() && value > 20) block->setValue(key, "20");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IO_TvsFileReader reader(fuzzInputFile(data, size, "model.tvs"));
  std::string name = reader.getModelName();
  std::string directory = reader.getModelDirectory();
  std::string outputMode = "FILE";
  SIM_SimulationObject simulation(&name, &directory, &outputMode, false);
  if (reader.isErrorOccured()) return 0;
  IO_DataModel* dataModel = reader.getDataModel();
  SIM_ModelInterface modelInterface(&simulation);
  for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
    IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
    if (block->blockType != "Simulation" && block->blockType != "Solver")
      modelInterface.addModelObject(block);
  }
  simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
  capStaticBudget(dataModel->getFirstBlockOfType("Solver"));
  simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  if (!simulation.create() || !simulation.initialize()) return 0;
  SOL_Solver* solver = simulation.getSolver();
  solver->setEndTime(1e-6);
  solver->solveNextStep();
  return 0;
}
