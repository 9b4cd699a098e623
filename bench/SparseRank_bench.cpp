// Dependent rows of a constraint Jacobian with the pattern of an N-link revolute chain: per
// body 7 columns and one Euler-parameter row, per joint 5 rows over the columns of its two
// bodies, and one more row repeating the first joint's first row. Rank-revealing sparse QR
// (the layer the initial conditions use) beside dense QR with column pivoting (LAPACK dgeqp3)
// of the same transposed matrix, at the sizes the dense one can take.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "SparseRank.h"

namespace {

struct Csr {
  int rows = 0;
  int cols = 0;
  std::vector<double> a;
  std::vector<int> ja;
  std::vector<int> ia{1};
  void addRow(const std::vector<std::pair<int, double>>& entries) {
    for (const auto& e : entries) {
      ja.push_back(e.first + 1);
      a.push_back(e.second);
    }
    ia.push_back(static_cast<int>(a.size()) + 1);
    ++rows;
  }
};

Csr chainJacobian(int links) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  Csr c;
  c.cols = 7 * links;
  for (int b = 0; b < links; ++b) {
    std::vector<std::pair<int, double>> row;
    for (int k = 3; k < 7; ++k) row.emplace_back(7 * b + k, value(random));
    c.addRow(row);
  }
  std::vector<std::pair<int, double>> first;
  for (int j = 0; j < links; ++j) {
    for (int r = 0; r < 5; ++r) {
      std::vector<std::pair<int, double>> row;
      for (int b : {j - 1, j}) {
        if (b < 0) continue;
        for (int k = 0; k < 7; ++k) row.emplace_back(7 * b + k, value(random));
      }
      if (j == 0 && r == 0) first = row;
      c.addRow(row);
    }
  }
  c.addRow(first);
  return c;
}

void BM_SparseRankChain(benchmark::State& state) {
  const Csr c = chainJacobian(static_cast<int>(state.range(0)));
  int rank = 0;
  for (auto _ : state) {
    const sparserank::RowDependence d =
        sparserank::findDependentRows(c.rows, c.cols, c.ia.data(), c.ja.data(), c.a.data(), 1e-9);
    rank = d.rank;
    benchmark::DoNotOptimize(d.dependentRows.data());
  }
  state.counters["rows"] = c.rows;
  state.counters["rank"] = rank;
}
BENCHMARK(BM_SparseRankChain)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_DenseRankChain(benchmark::State& state) {
  const Csr c = chainJacobian(static_cast<int>(state.range(0)));
  // column-major C_q^T: cols x rows
  std::vector<double> at(static_cast<std::size_t>(c.cols) * c.rows, 0.0);
  for (int i = 0; i < c.rows; ++i)
    for (int p = c.ia[i] - 1; p < c.ia[i + 1] - 1; ++p)
      at[static_cast<std::size_t>(i) * c.cols + (c.ja[p] - 1)] = c.a[p];
  std::vector<double> work(at.size());
  std::vector<lapack_int> pivots(c.rows);
  std::vector<double> tau(std::min(c.rows, c.cols));
  int rank = 0;
  for (auto _ : state) {
    work = at;
    std::fill(pivots.begin(), pivots.end(), 0);
    LAPACKE_dgeqp3(LAPACK_COL_MAJOR, c.cols, c.rows, work.data(), c.cols, pivots.data(),
                   tau.data());
    rank = 0;
    const double first = std::fabs(work[0]);
    for (int k = 0; k < std::min(c.rows, c.cols); ++k)
      if (std::fabs(work[static_cast<std::size_t>(k) * c.cols + k]) > 1e-9 * first) ++rank;
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["rows"] = c.rows;
  state.counters["rank"] = rank;
}
BENCHMARK(BM_DenseRankChain)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
