// Lap-joint evaluations (contact pressure, Coulomb friction, modal force) of n slave points
// and 10 modes, on 1, 2 and 4 threads and on the OpenMP runtime's default team (threads 0).
// The counter "team" is the team asked for: the calculator lets the runtime shrink it to the
// idle processors, so on a loaded machine every row may run on fewer threads.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>

#include "CC_ModalForceCalculator.h"
#include "TV_TempDir.h"

namespace {

std::string dense(unsigned rows, unsigned cols, double scale, double freq) {
  std::ostringstream s;
  s << rows << " " << cols << "\n";
  for (unsigned r = 0; r < rows * cols; ++r) s << scale * std::sin(freq * r) << " ";
  return s.str();
}

std::string identity(unsigned n) {
  std::ostringstream s;
  s << n << " " << n << " " << n << "\n";
  for (unsigned i = 1; i <= n; ++i) s << i << " " << i << " 1\n";
  return s.str();
}

void lapJointEvaluation(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0)), m = 10;
  const int team = static_cast<int>(state.range(1));
  tvtest::TempDir dir;
  mkdir(dir.file("ContactData").c_str(), 0755);
  std::ostringstream gap0, labels;
  gap0 << n << "\n";
  labels << n << "\n";
  for (unsigned i = 0; i < n; ++i) {
    gap0 << 0.002 * (1 + std::sin(0.7 * i)) << " ";
    labels << i + 1 << " ";
  }
  dir.write("ContactData/joint.gap0", gap0.str());
  dir.write("ContactData/joint.SlaveLabels", labels.str());
  dir.write("ContactData/joint.PhiPS", dense(3 * n, m, 0.01, 0.37));
  dir.write("ContactData/joint.PhiSlave", dense(3 * n, m, 1.0, 0.11));
  dir.write("ContactData/joint.A", identity(3 * n));
  dir.write("ContactData/joint.Q", identity(3 * n));
  dir.write("ContactData/joint.N", std::to_string(3 * n) + " 1 0\n");
  dir.write("ContactData/joint.PhiMaster", dense(1, m, 0.0, 1.0));
  CC_ModalForceCalculator calc;
  calc.readContactData(dir.path + "/joint");
  if (!calc.isDataRead) {
    state.SkipWithError(calc.errorText.c_str());
    return;
  }
  calc.setContactModel(1, 1e4, {1e4, 50});
  calc.setFrictionModel(0, {0.3, 1e5, 1, 0});
  MBM_DenseStandAloneVector q(m, 0.1), f(m, 0.0);
  q.data[0] = -0.7;
  const int threads = omp_get_max_threads();
  omp_set_num_threads(team > 0 ? team : threads);
  for (auto _ : state) {
    calc.computeModalContactForces(q, f);
    benchmark::DoNotOptimize(f.data[0]);
  }
  omp_set_num_threads(threads);
  state.counters["team"] = team > 0 ? team : threads;
}

}  // namespace

BENCHMARK(lapJointEvaluation)
    ->ArgNames({"points", "threads"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 2, 4, 0}})
    // wall time, and the CPU time of all threads: a team that spins costs CPU, not wall time
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
