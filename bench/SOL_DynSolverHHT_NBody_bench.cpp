// HHT integration of N free, spinning rigid bodies (one simulated second; 20 steps at 10,000).
// Reports steps per second, the time per step and body, Newton iterations (corrector updates) and
// factorisations per step, refinement steps per sparse solve, the entries of the factors L+U per
// body, the peak memory of the process so far and the resident memory per body while the model is
// built and stepped. The bodies do not interact, so the cost per step should grow about linearly in
// N.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

#include "BenchResident.h"
#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "MBS_Model.h"
#include "SOL_DynSolverHHT.h"
#include "SOL_Solver.h"
#include "SparseSolver.h"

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
  const double endTime = static_cast<double>(state.range(1)) / 1000.0;
  double steps = 0.0, correctorUpdates = 0.0, factorizations = 0.0, seconds = 0.0;
  double solves = 0.0, refinementSteps = 0.0, factorEntries = 0.0;
  double peakKilobytes = 0.0, modelKilobytes = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const bool peakReset = bench::resetResidentPeak();
    const double residentBefore = bench::residentKilobytes("VmRSS:");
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
    solver->setEndTime(endTime);
    solver->setEndTimeEnforced(true);
    if (!solver->initialize()) {
      state.SkipWithError("no initial state");
      break;
    }
    const auto* hht = static_cast<const SOL_DynSolverHHT*>(solver.get());
    const double updatesBefore = hht->numFactorizations + hht->numReuseCorrections;
    const double factorizationsBefore = hht->numFactorizations;
    const double solvesBefore = static_cast<double>(hht->sparseSolver->numSolves);
    const double refinementBefore = static_cast<double>(hht->sparseSolver->numRefinementSteps);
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
    peakKilobytes = bench::residentKilobytes("VmHWM:");
    modelKilobytes = peakReset ? peakKilobytes - residentBefore : 0.0;
    if (!solver->isEndTimeReached()) {
      state.SkipWithError("the end time was not reached");
      break;
    }
    steps += accepted;
    correctorUpdates += hht->numFactorizations + hht->numReuseCorrections - updatesBefore;
    factorizations += hht->numFactorizations - factorizationsBefore;
    solves += static_cast<double>(hht->sparseSolver->numSolves) - solvesBefore;
    refinementSteps +=
        static_cast<double>(hht->sparseSolver->numRefinementSteps) - refinementBefore;
    factorEntries = hht->sparseSolver->iparm[17];
    solver.reset();
    model.reset();
    state.ResumeTiming();
  }
  if (steps > 0.0) {
    state.counters["steps/s"] = steps / seconds;
    state.counters["us/body/step"] = 1e6 * seconds / steps / n;
    state.counters["newton/step"] = correctorUpdates / steps;
    state.counters["LU/step"] = factorizations / steps;
    state.counters["refine/solve"] = solves > 0.0 ? refinementSteps / solves : 0.0;
    state.counters["LU_entries/body"] = factorEntries / n;
    state.counters["peakRSS_MB"] = peakKilobytes / 1024.0;
    state.counters["KB/body"] = modelKilobytes / n;
  }
}

}  // namespace

// {bodies, simulated milliseconds}
BENCHMARK(BM_HHT_FreeRigidBodies)
    ->ArgsProduct({{1, 10, 100, 1000}, {1000}})
    ->Args({10000, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
