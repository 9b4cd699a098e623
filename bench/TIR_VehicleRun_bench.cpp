// The shipped vehicle example (a chassis on four MF 6.1 tyres, braking in a left turn) run for
// 5 s with its tyres' formula texts compiled and then interpreted, each the best of three
// runs: wall time of building the simulation and of its steps, and how far the two runs'
// states are apart at the end and over the run (time, positions and velocities at every output
// time, each measured against the largest of its kind in the state). The runs step the solver
// to every output time as the solver program does; beside them the wall time of the program's
// run, result files written.
//   tv_vehicle_bench [simulated seconds [runs]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchStates.h"
#include "BenchVehicleExample.h"
#include "TIR_FunctionGroup.h"
#include "TV_TempDir.h"

namespace {

// the example's OutputTimeStepSize
const double kOutputStep = 0.01;

// The run as the solver program makes it, result files written: wall time of the setup and of
// the run, the best of runs; false when a run fails.
bool programRunBest(const std::string& path, int runs, bool compiled, double* best) {
  for (int k = 0; k < runs; ++k) {
    TIR_FunctionGroup::compiledEvaluation = compiled;
    const auto begin = std::chrono::steady_clock::now();
    bench::FileSimulation run(path);
    if (run.ok) run.simulation.start(false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    TIR_FunctionGroup::compiledEvaluation = true;
    if (!run.ok || run.simulation.getSimulationStatus() != SIM_SimulationObject::statusFinished) {
      std::fprintf(stderr, "the run of %s failed\n", path.c_str());
      return false;
    }
    if (k == 0 || seconds < *best) *best = seconds;
  }
  return true;
}

// the first run's record, its setup time (which prepares the tyres' formulas for the process
// when it is the first run of them) and the best times of the runs
struct Best {
  bench::StateRecord record;
  double firstSetupSeconds = 0.0, setupSeconds = 0.0, stepSeconds = 0.0;
};

bool runBest(const std::string& path, double endTime, int runs, bool compiled, Best* best) {
  for (int k = 0; k < runs; ++k) {
    TIR_FunctionGroup::compiledEvaluation = compiled;
    bench::StateRecord record = bench::recordRun(path, endTime, kOutputStep);
    TIR_FunctionGroup::compiledEvaluation = true;
    if (!record.ok) {
      std::fprintf(stderr, "%s\n", record.errorText.c_str());
      return false;
    }
    if (k == 0 || record.setupSeconds < best->setupSeconds)
      best->setupSeconds = record.setupSeconds;
    if (k == 0 || record.stepSeconds < best->stepSeconds) best->stepSeconds = record.stepSeconds;
    if (k == 0) {
      best->firstSetupSeconds = record.setupSeconds;
      best->record = std::move(record);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string endText = argc > 1 ? argv[1] : "5";
  const double endTime = std::atof(endText.c_str());
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (!(endTime > 0.0)) {
    std::fprintf(stderr, "usage: %s [simulated seconds [runs]]\n", argv[0]);
    return 1;
  }
  tvtest::TempDir dir;
  const std::string path = bench::writeVehicleExample(dir, TALVERO_SOURCE_DIR, endText);
  if (path.empty()) {
    std::fprintf(stderr, "examples/vehicle.tvs has no end time of 0.2 s to replace\n");
    return 1;
  }
  Best compiled, interpreted;
  double programCompiled = 0.0, programInterpreted = 0.0;
  if (!runBest(path, endTime, runs, true, &compiled) ||
      !runBest(path, endTime, runs, false, &interpreted) ||
      !programRunBest(path, runs, true, &programCompiled) ||
      !programRunBest(path, runs, false, &programInterpreted))
    return 1;
  std::printf("examples/vehicle.tvs for %s s, best of %d runs (wall time):\n", endText.c_str(),
              runs);
  for (const Best* b : {&compiled, &interpreted})
    std::printf(
        "  %-18s setup %.4f s (first run %.4f s), steps %.4f s, together %.4f s; %zu steps\n",
        b == &compiled ? "tyres compiled:" : "tyres interpreted:", b->setupSeconds,
        b->firstSetupSeconds, b->stepSeconds, b->setupSeconds + b->stepSeconds,
        b->record.stepTimes.size());
  std::printf(
      "  the solver program's run with its result files: %.4f s compiled, %.4f s "
      "interpreted\n",
      programCompiled, programInterpreted);
  const bench::StateComparison c =
      bench::compareRecords(compiled.record, interpreted.record, 1e-12);
  std::printf("states at the %zu output times, compiled against interpreted, relative:\n",
              c.outputsA);
  if (c.outputsA == c.outputsB && c.largest.relative == 0.0) {
    std::printf("  identical at every output time\n");
  } else {
    std::printf("  at the end:        %s\n", c.atEnd.text().c_str());
    std::printf("  largest over run:  %s\n", c.largest.text().c_str());
  }
  if (c.parted) std::printf("  first above 1e-12: %s\n", c.first.text().c_str());
  if (c.outputsA != c.outputsB) std::printf("  %zu and %zu output times\n", c.outputsA, c.outputsB);
  if (c.firstStepApart < std::min(c.stepsA, c.stepsB))
    std::printf("  the steps part first at step %zu: t = %.17g and %.17g\n", c.firstStepApart,
                c.stepTimeA, c.stepTimeB);
  return 0;
}
