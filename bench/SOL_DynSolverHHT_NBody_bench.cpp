// HHT integration of N free, spinning rigid bodies over one simulated second. Reports steps per
// second, Newton iterations (corrector updates) per step, the time per step and body, and the
// peak memory of the process so far (run in ascending N, it is the peak of the largest model).
// The bodies do not interact, so the cost per step should grow about linearly in N.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "MBS_Model.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_Solver.h"

namespace {

std::string numbers(double a, double b, double c) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream << a << ", " << b << ", " << c;
  return stream.str();
}

// n rigid bodies side by side, each with its own velocity and a spin near its major axis
void addBodies(IO_DataModel* dataModel, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i + 1);
    IO_DataModelBlock* body = new IO_DataModelBlock("Body", id, "body" + id, "");
    body->setSubName("Rigid_EulerParameter_PAI");
    body->addKeyValue("Mass", "2.0");
    body->addKeyValue("Inertia", "0.1, 0.2, 0.3");
    body->addKeyValue("LocationCenterMass", numbers(2.0 * i, 0.0, 0.0));
    body->addKeyValue("OrientationPAI", "1, 0, 0, 0, 1, 0, 0, 0, 1");
    body->addKeyValue("InitialVelocityVector", numbers(0.1 * (i % 7), 0.2, -0.1));
    body->addKeyValue("InitialOmegaVector", numbers(0.3, 0.1 * (i % 5), 5.0));
    dataModel->addBlock(body);
  }
}

IO_DataModelBlock* hhtBlock() {
  IO_DataModelBlock* solver = new IO_DataModelBlock("Solver", "noUUID", "", "");
  solver->setSubName("HHT");
  solver->addKeyValue("Alpha", "-0.3");
  solver->addKeyValue("MaxNumberOfInnerIterations", "10, 4");
  solver->addKeyValue("GlobalErrorTolerance", "1e-6");
  solver->addKeyValue("SolverMaxTimeStep", "1e-3");
  return solver;
}

void BM_HHT_FreeRigidBodies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double steps = 0.0, correctorUpdates = 0.0, seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    // no console and no status file
    IO_OutputManager output("", "nbody", "", false, false);
    IO_DataModel dataModel("nbody", "");
    addBodies(&dataModel, n);
    std::unique_ptr<IO_DataModelBlock> solverBlock(hhtBlock());
    std::unique_ptr<MBS_Model> model(MBS_Model::makeModel(&dataModel, &output));
    std::unique_ptr<SOL_Solver> solver(
        SOL_Solver::makeSolver(model.get(), solverBlock.get(), &output, nullptr));
    if (solver == nullptr || !solver->errorText.empty()) {
      state.SkipWithError("the HHT solver could not be made");
      break;
    }
    model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
    solver->setEndTime(1.0);
    solver->setEndTimeEnforced(true);
    if (!solver->initialize()) {
      state.SkipWithError("no initial state");
      break;
    }
    const auto* hht = static_cast<const SOL_DynSolverHHT*>(solver.get());
    const double updatesBefore = hht->numFactorizations + hht->numReuseCorrections;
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
    correctorUpdates += hht->numFactorizations + hht->numReuseCorrections - updatesBefore;
    solver.reset();
    model.reset();
    state.ResumeTiming();
  }
  if (steps > 0.0) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["steps/s"] = steps / seconds;
    state.counters["newton/step"] = correctorUpdates / steps;
    state.counters["us/step/body"] = 1e6 * seconds / steps / n;
    state.counters["peakRSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
}

}  // namespace

BENCHMARK(BM_HHT_FreeRigidBodies)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
