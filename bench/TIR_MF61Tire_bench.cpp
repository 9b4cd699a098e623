// MF 6.1 and PAC2002 tyre evaluations per second at one wheel state (combined slip with camber and
// a yaw rate): update (force and moment, with its fixed-point loop over the formula nodes), and
// update followed by the analytic Jacobian; beside them the building of a tyre, which reads the
// property file and binds the formulas. Each runs with the formula texts compiled into the
// library and, beside it, interpreted. Each iteration moves the state a little, as a solver's
// trial evaluations do; the coupled values start from zero, or from a step committed at the
// first state, as in a solver's run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "IO_DataModelBlock.h"
#include "TIR_CoupledTire.h"
#include "TIR_FunctionGroup.h"

namespace {

const std::string dataDir = std::string(TALVERO_SOURCE_DIR) + "/mbs/tire/tyrelib/test/data/";
const std::string mf61 = dataDir + "mf61_205_60R15.tir";
const std::string pac2002 = dataDir + "pac2002_195_65R15.tir";

std::unique_ptr<TIR_CoupledTire> makeTyre(IO_DataModelBlock& block, const std::string& tirPath,
                                          bool compiled) {
  block.addKeyValue("Path2TirePar", tirPath);
  block.addKeyValue("UnitSystem", "meter");
  TIR_FunctionGroup::compiledEvaluation = compiled;
  std::unique_ptr<TIR_CoupledTire> tyre(
      dynamic_cast<TIR_CoupledTire*>(TIR_ExportTire::makeTire(&block)));
  TIR_FunctionGroup::compiledEvaluation = true;
  return tyre;
}

// upright wheel slightly cambered, at 15 m/s, braking, drifting and yawing
void wheelState(double* q, double shift) {
  const double state[14] = {0.5,   0.2,         0.299, 0.99995, 0.01, 0.0,   0.0,
                            -15.0, 0.8 + shift, 0.0,   0.0,     0.0,  -23.1, 0.2};
  for (int i = 0; i < 14; ++i) q[i] = state[i];
}

void runTyre(benchmark::State& st, const std::string& tirPath, bool withJacobian, bool compiled,
             bool committed = false) {
  IO_DataModelBlock block("Force", "1", "tyre", "");
  auto tyre = makeTyre(block, tirPath, compiled);
  if (!tyre) {
    st.SkipWithError("no tyre");
    return;
  }
  double q[14];
  double road[3] = {0.0, 0.0, 0.0};
  long passes = 0;
  int k = 0;
  if (committed) {
    wheelState(q, 0.0);
    tyre->update(0.999, q, road);
    tyre->setTimeOfLastSuccessfulStep(0.999);
  }
  for (auto _ : st) {
    wheelState(q, 1e-3 * (k++ % 8));
    tyre->update(1.0, q, road);
    if (withJacobian) tyre->updateJac(1.0);
    passes += tyre->passes;
    benchmark::DoNotOptimize(tyre->force);
    benchmark::DoNotOptimize(tyre->forceJacobian);
  }
  st.SetItemsProcessed(st.iterations());
  st.counters["passes"] =
      benchmark::Counter(static_cast<double>(passes) / static_cast<double>(st.iterations()));
}

void BM_TyreUpdate(benchmark::State& st, const std::string& tirPath, bool compiled) {
  runTyre(st, tirPath, false, compiled);
}
BENCHMARK_CAPTURE(BM_TyreUpdate, MF61, mf61, true);
BENCHMARK_CAPTURE(BM_TyreUpdate, MF61_interpreted, mf61, false);
BENCHMARK_CAPTURE(BM_TyreUpdate, PAC2002, pac2002, true);
BENCHMARK_CAPTURE(BM_TyreUpdate, PAC2002_interpreted, pac2002, false);

void BM_TyreUpdateFromCommittedStep(benchmark::State& st, const std::string& tirPath,
                                    bool compiled) {
  runTyre(st, tirPath, false, compiled, true);
}
BENCHMARK_CAPTURE(BM_TyreUpdateFromCommittedStep, MF61, mf61, true);
BENCHMARK_CAPTURE(BM_TyreUpdateFromCommittedStep, MF61_interpreted, mf61, false);
BENCHMARK_CAPTURE(BM_TyreUpdateFromCommittedStep, PAC2002, pac2002, true);
BENCHMARK_CAPTURE(BM_TyreUpdateFromCommittedStep, PAC2002_interpreted, pac2002, false);

void BM_TyreUpdateAndJacobian(benchmark::State& st, const std::string& tirPath, bool compiled) {
  runTyre(st, tirPath, true, compiled);
}
BENCHMARK_CAPTURE(BM_TyreUpdateAndJacobian, MF61, mf61, true);
BENCHMARK_CAPTURE(BM_TyreUpdateAndJacobian, MF61_interpreted, mf61, false);
BENCHMARK_CAPTURE(BM_TyreUpdateAndJacobian, PAC2002, pac2002, true);
BENCHMARK_CAPTURE(BM_TyreUpdateAndJacobian, PAC2002_interpreted, pac2002, false);

// one-off cost of a tyre: property file, parameters, the nodes (150 for MF 6.1, 99 for PAC2002)
// and the first update and Jacobian (which parse the texts where they are interpreted); the
// derivative texts are made once per process, before the first iteration
void BM_TyreBuildAndFirstEvaluation(benchmark::State& st, const std::string& tirPath,
                                    bool compiled) {
  double q[14];
  double road[3] = {0.0, 0.0, 0.0};
  wheelState(q, 0.0);
  for (auto _ : st) {
    IO_DataModelBlock block("Force", "1", "tyre", "");
    auto tyre = makeTyre(block, tirPath, compiled);
    tyre->update(1.0, q, road);
    tyre->updateJac(1.0);
    benchmark::DoNotOptimize(tyre->forceJacobian);
  }
}
BENCHMARK_CAPTURE(BM_TyreBuildAndFirstEvaluation, MF61, mf61, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TyreBuildAndFirstEvaluation, MF61_interpreted, mf61, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TyreBuildAndFirstEvaluation, PAC2002, pac2002, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TyreBuildAndFirstEvaluation, PAC2002_interpreted, pac2002, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
