// Evaluations per second of a typical force formula, through the evaluator, through the
// formula object and written in C++. Each iteration moves the bound values, as a solver does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "FL_FunctionExpression.h"
#include "exprTk_Interface.h"

namespace {

// Measures one formula of x, v and t by four routes: two evaluators, a numerical derivative and
// plain C++. The evaluators are given the addresses of local doubles once, before the loop, so
// raising t in place is all an iteration does to pass new input. The C++ version spells the
// formula out by hand and must be changed together with this text. At the starting values x = 1.2,
// v = -0.3, t = 0 the formula gives -20 + 0.6 + 0 = -19.4.
const char* const forceText = "-100*(x-1) - 2*v + 5*sin(2*pi*t)";

void BM_ForceFormula_exprTkInterface(benchmark::State& state) {
  double x = 1.2, v = -0.3, t = 0.0;
  exprTk_Interface e;
  // The interface takes names and text by pointer, so they are kept in locals that outlive the
  // loop.
  std::string names[3] = {"x", "v", "t"};
  e.addVariableSymbol(&names[0], &x);
  e.addVariableSymbol(&names[1], &v);
  e.addVariableSymbol(&names[2], &t);
  std::string text = forceText;
  e.setExpression(&text);
  // No return is needed here: once the error is set, the loop below runs no iteration.
  if (!e.isExpressionValid()) state.SkipWithError("formula not valid");
  for (auto _ : state) {
    t += 1e-6;
    benchmark::DoNotOptimize(e.evaluateExpression());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceFormula_exprTkInterface);

void BM_ForceFormula_FL_FunctionExpression(benchmark::State& state) {
  double x = 1.2, v = -0.3, t = 0.0;
  FL_FunctionExpression f;
  f.addVariableSymbol("x", &x);
  f.addVariableSymbol("v", &v);
  f.addVariableSymbol("t", &t);
  f.setAndEvaluate(forceText);
  for (auto _ : state) {
    t += 1e-6;
    benchmark::DoNotOptimize(f.evaluate());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceFormula_FL_FunctionExpression);

// dF/dx by central differences: two evaluations of the second evaluator
void BM_ForceFormula_FL_FunctionExpression_dFdx(benchmark::State& state) {
  double x = 1.2, v = -0.3, t = 0.0;
  FL_FunctionExpression f;
  f.addVariableSymbol("x", &x);
  f.addVariableSymbol("v", &v);
  f.addVariableSymbol("t", &t);
  f.setAndEvaluate(forceText);
  double dFdx = 0.0;
  for (auto _ : state) {
    t += 1e-6;
    // The formula is linear in x, so the result stays at -100 apart from rounding, whatever t is.
    f.computePartialDerivatives("x", &dFdx);
    benchmark::DoNotOptimize(dFdx);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceFormula_FL_FunctionExpression_dFdx);

void BM_ForceFormula_Cpp(benchmark::State& state) {
  const double pi = 3.14159265358979323846;
  double x = 1.2, v = -0.3, t = 0.0;
  for (auto _ : state) {
    t += 1e-6;
    // Makes x and v opaque to the compiler, which could otherwise fold their two terms into a
    // constant.
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(-100.0 * (x - 1.0) - 2.0 * v + 5.0 * std::sin(2.0 * pi * t));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceFormula_Cpp);

}  // namespace
