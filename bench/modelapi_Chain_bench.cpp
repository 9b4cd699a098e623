// A chain of N rigid links on spherical joints under gravity, run over 1 s with an output
// step of 0.01 s, three ways on the same solver-input file:
// - SolverProgram: the simulation object driven as the solver program drives it (no stored
//   frames), in this process;
// - CInterface: createTalveroModel, computeInitialConditions, solveEoM and deleteTalveroModel
//   (a stored frame at every output time);
// - CInterfaceStepped: the same model stepped through solveTimeInterval at every output
//   time, as a co-simulation master would.
// Reports wall time per run and the stored frames.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_ModelInterface.h"
#include "SIM_SimulationObject.h"
#include "modelapi.h"

namespace {

const double kEndTime = 1.0;
const double kOutputStep = 0.01;

std::string chainModel(int n) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% chain\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    const double y = 0.2 * (i % 2);
    const double yPrevious = 0.2 * ((i - 1) % 2);
    text << "Body Rigid_EulerParameter_PAI\n\tBodyName = link" << i << "\n\tBodyID = " << i
         << "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = 1\n"
         << "\tLocationCenterMass = " << i << "," << y << ",0\n\tInertia = 0.01,0.08,0.08\n"
         << "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n"
         << "Constraint Generic\n\tConstraintID = joint" << i << "\n\tBodyIDs = " << i << ", "
         << (i - 1) << "\n\tLocation = " << (i - 0.5) << "," << 0.5 * (y + yPrevious)
         << ",0\n\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\nEndConstraint\n";
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
       << "Simulation Dynamic\n\t SimulationTimeEnd = " << kEndTime
       << "\n\t OutputTimeStepSize = " << kOutputStep << "\n\t WriteStateResultFile = no\n"
       << "EndSimulation\nSolver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 4\n"
       << "\t GlobalErrorTolerance = 1e-6\n\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n"
       << "EndSolver\n";
  return text.str();
}

// The model file of an N-link chain in a fresh folder; removed with the object.
struct ChainFile {
  explicit ChainFile(int n) {
    char pattern[] = "/tmp/talvero_bench_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir = pattern;
    path = dir + "/chain.tvs";
    std::ofstream(path) << chainModel(n);
  }
  ~ChainFile() {
    for (const char* name : {"chain.tvs", "chain.status"}) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
  std::string path;
};

// as the solver program runs a file
bool runAsSolverProgram(const std::string& path) {
  IO_TvsFileReader reader(path);
  std::string name = reader.getModelName();
  std::string directory = reader.getModelDirectory();
  std::string mode = "FILE";
  SIM_SimulationObject simulation(&name, &directory, &mode, false);
  IO_DataModel* dataModel = reader.getDataModel();
  SIM_ModelInterface modelInterface(&simulation);
  for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
    IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
    if (block->blockType != "Simulation" && block->blockType != "Solver")
      modelInterface.addModelObject(block);
  }
  simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
  simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
  if (!simulation.create() || !simulation.initialize()) return false;
  simulation.start(false);
  return simulation.getSimulationStatus() == SIM_SimulationObject::statusFinished;
}

void BM_Chain_SolverProgram(benchmark::State& state) {
  ChainFile file(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!runAsSolverProgram(file.path)) state.SkipWithError("run failed");
}

// create, run (at one go or stepped), delete; the frames stored and their size
void runThroughInterface(benchmark::State& state, bool stepped) {
  ChainFile file(static_cast<int>(state.range(0)));
  int frames = 0;
  for (auto _ : state) {
    int id = -1, ok = 0;
    createTalveroModel(file.path.c_str(), "FILE", &id, nullptr);
    setModelAsActiv(&id, &ok);
    computeInitialConditions(&ok);
    if (stepped) {
      const int steps = static_cast<int>(std::lround(kEndTime / kOutputStep));
      for (int k = 1; k <= steps && ok == 1; ++k) {
        double end = k * kOutputStep;
        solveTimeInterval(&end, &ok);
      }
    } else {
      solveEoM(&ok);
    }
    if (ok != 1) state.SkipWithError("run failed");
    getNumberOfSolutionTimeSteps(&frames);
    deleteTalveroModel(&id, &ok);
  }
  state.counters["frames"] = frames;
}

void BM_Chain_CInterface(benchmark::State& state) { runThroughInterface(state, false); }
void BM_Chain_CInterfaceStepped(benchmark::State& state) { runThroughInterface(state, true); }

}  // namespace

BENCHMARK(BM_Chain_SolverProgram)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain_CInterface)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chain_CInterfaceStepped)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
