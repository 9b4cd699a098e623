// HHT integration of an N-link spatial pendulum chain under gravity: every link a rigid body,
// held to the previous link (the first to the ground) by a spherical joint of three locks.
// The model is written as solver-input text, read back and built by the simulation object.
// Reports wall time per simulated second, accepted steps and the time per body and step.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TvsFileReader.h"
#include "SIM_SimulationObject.h"
#include "SOL_Solver.h"

namespace {

// Links of length 1 along x, zig-zagging in y so that the motion is spatial.
std::string chainModel(int n, double endTime) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% pendulum chain\nEndHeader\n";
  for (int i = 1; i <= n; ++i) {
    const double y = 0.2 * (i % 2);
    const double yPrevious = 0.2 * ((i - 1) % 2);
    text << "Body Rigid_EulerParameter_PAI\n"
         << "\tBodyName = link" << i << "\n"
         << "\tBodyID = " << i << "\n"
         << "\tInitialVelocityVector = 0,0,0\n"
         << "\tInitialOmegaVector = 0,0,0\n"
         << "\tMass = 1.0\n"
         << "\tLocationCenterMass = " << i << "," << y << ",0\n"
         << "\tInertia = 0.01,0.08,0.08\n"
         << "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
         << "EndBody\n"
         << "Constraint Generic\n"
         << "\tConstraintID = joint" << i << "\n"
         << "\tBodyIDs = " << i << ", " << (i - 1) << "\n"
         << "\tLocation = " << (i - 0.5) << "," << 0.5 * (y + yPrevious) << ",0\n"
         << "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n"
         << "EndConstraint\n";
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
       << "Simulation Dynamic\n"
       << "\t SimulationTimeEnd = " << endTime << "\n"
       << "\t OutputTimeStepSize = 0.1\n"
       << "\t WriteStateResultFile = no\n"
       << "EndSimulation\n"
       << "Solver HHT\n"
       << "\t Alpha = -0.1\n"
       << "\t MaxNumberOfInnerIterations = 10, 4\n"
       << "\t GlobalErrorTolerance = 1e-6\n"
       << "\t SolverMaxTimeStep = 1e-3\n"
       << "\t ModifyNewmark = yes\n"
       << "EndSolver\n";
  return text.str();
}

void BM_HHT_PendulumChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double endTime = state.range(1) / 1000.0;
  char folder[] = "/tmp/tv_chain_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/chain.tvs";
  {
    std::ofstream file(path);
    file << chainModel(n, endTime);
  }

  double steps = 0.0, seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    IO_TvsFileReader reader(path);
    std::string name = reader.getModelName();
    std::string directory = reader.getModelDirectory();
    std::string outputMode = "FILE";
    SIM_SimulationObject simulation(&name, &directory, &outputMode, false);
    IO_DataModel* dataModel = reader.getDataModel();
    for (int32_t i = 0; i < dataModel->getNumOfBlocks(); ++i) {
      IO_DataModelBlock* block = dataModel->getBlock(static_cast<uint32_t>(i));
      if (block->blockType != "Simulation" && block->blockType != "Solver")
        simulation.addModelBlock(block);
    }
    simulation.setSimulationSettings(dataModel->getFirstBlockOfType("Simulation"));
    simulation.setSolverSettings(dataModel->getFirstBlockOfType("Solver"));
    if (reader.isErrorOccured() || !simulation.create() || !simulation.initialize()) {
      state.SkipWithError("the chain could not be set up");
      break;
    }
    SOL_Solver* solver = simulation.getSolver();
    solver->setEndTime(endTime);
    solver->setEndTimeEnforced(true);
    state.ResumeTiming();

    const auto begin = std::chrono::steady_clock::now();
    double accepted = 0.0;
    double t = solver->getCurrentTime();
    bool done = false;
    while (!done) {
      done = solver->solveNextStep();
      // a rejected attempt steps the time back
      if (solver->getCurrentTime() > t) accepted += 1.0;
      t = solver->getCurrentTime();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    state.PauseTiming();
    if (!solver->isEndTimeReached()) {
      state.SkipWithError("the end time was not reached");
      break;
    }
    steps += accepted;
    state.ResumeTiming();
  }
  if (steps > 0.0) {
    state.counters["s/simulated_s"] = seconds / (endTime * state.iterations());
    state.counters["steps"] = steps / state.iterations();
    state.counters["us/body/step"] = 1e6 * seconds / steps / n;
  }
  std::remove((std::string(folder) + "/chain.status").c_str());
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

// {links, simulated milliseconds}
BENCHMARK(BM_HHT_PendulumChain)
    ->Args({10, 2000})
    ->Args({100, 2000})
    // 2 simulated seconds take over two minutes at 1000 links
    ->Args({1000, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
