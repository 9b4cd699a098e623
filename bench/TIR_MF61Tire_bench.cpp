// MF 6.1 tyre evaluations per second at one wheel state (combined slip with camber and a yaw
// rate): update (force and moment, with its fixed-point loop over the compiled formula nodes),
// and update followed by the analytic Jacobian; beside them the building of a tyre, which
// reads the property file and compiles every formula once. Each iteration moves the state a
// little, as a solver's trial evaluations do.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "IO_DataModelBlock.h"
#include "TIR_MF61Tire.h"

namespace {

const std::string tirPath =
    std::string(TALVERO_SOURCE_DIR) + "/mbs/tire/tyrelib/test/data/mf61_205_60R15.tir";

std::unique_ptr<TIR_MF61Tire> makeTyre(IO_DataModelBlock& block) {
  block.addKeyValue("Path2TirePar", tirPath);
  block.addKeyValue("UnitSystem", "meter");
  return std::unique_ptr<TIR_MF61Tire>(
      dynamic_cast<TIR_MF61Tire*>(TIR_ExportTire::makeTire(&block)));
}

// upright wheel slightly cambered, at 15 m/s, braking, drifting and yawing
void wheelState(double* q, double shift) {
  const double state[14] = {0.5, 0.2, 0.299, 0.99995, 0.01, 0.0, 0.0,
                            -15.0, 0.8 + shift, 0.0, 0.0, 0.0, -23.1, 0.2};
  for (int i = 0; i < 14; ++i) q[i] = state[i];
}

void runTyre(benchmark::State& st, bool withJacobian) {
  IO_DataModelBlock block("Force", "1", "tyre", "");
  auto tyre = makeTyre(block);
  if (!tyre) {
    st.SkipWithError("no tyre");
    return;
  }
  double q[14];
  double road[3] = {0.0, 0.0, 0.0};
  long passes = 0;
  int k = 0;
  for (auto _ : st) {
    wheelState(q, 1e-3 * (k++ % 8));
    tyre->update(1.0, q, road);
    if (withJacobian) tyre->updateJac(1.0);
    passes += tyre->passes;
    benchmark::DoNotOptimize(tyre->force);
    benchmark::DoNotOptimize(tyre->forceJacobian);
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["passes"] = benchmark::Counter(static_cast<double>(passes) / st.iterations());
}

void BM_TyreUpdate(benchmark::State& st) { runTyre(st, false); }
BENCHMARK(BM_TyreUpdate);

void BM_TyreUpdateAndJacobian(benchmark::State& st) { runTyre(st, true); }
BENCHMARK(BM_TyreUpdateAndJacobian);

// one-off cost: property file, parameters, 150 nodes and the first evaluation, which compiles
// the value formulas; the first Jacobian compiles the derivative texts
void BM_TyreBuildAndFirstEvaluation(benchmark::State& st) {
  double q[14];
  double road[3] = {0.0, 0.0, 0.0};
  wheelState(q, 0.0);
  for (auto _ : st) {
    IO_DataModelBlock block("Force", "1", "tyre", "");
    auto tyre = makeTyre(block);
    tyre->update(1.0, q, road);
    tyre->updateJac(1.0);
    benchmark::DoNotOptimize(tyre->forceJacobian);
  }
}
BENCHMARK(BM_TyreBuildAndFirstEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace
