// CSR3 products of the matrix library beside reference loops and Eigen, on the same matrices.

#include <benchmark/benchmark.h>

#include <Eigen/SparseCore>
#include <algorithm>
#include <random>
#include <vector>

#include "MBM_SparseMat_CSR3.h"
#include "MathShimSparse.h"

namespace {

// One-based triplets of a square matrix.
struct Pattern {
  // The three vectors run in parallel: entry k is values[k] at rows[k], cols[k]. add appends to
  // all of them, which keeps their lengths equal.
  int n = 0;
  std::vector<int> rows;
  std::vector<int> cols;
  std::vector<double> values;

  // Takes zero-based indices and stores them one-based, so add(0, 2, x) records row 1, column 3.
  // Duplicates are not looked for; the two generators below visit each position once.
  void add(int i, int j, double x) {
    rows.push_back(i + 1);
    cols.push_back(j + 1);
    values.push_back(x);
  }
};

// n = 2000, half-bandwidth 5
Pattern banded() {
  // The column range is clipped at the edges: row 0 has 6 entries, an inner row 11, and the whole
  // matrix 2000 * 11 - 30 = 21970. The diagonal of 20 outweighs the at most ten other entries of a
  // row, each no larger than 1 in magnitude.
  Pattern p;
  p.n = 2000;
  // The fixed seed gives the same values in every run, so timings can be compared between runs.
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int i = 0; i < p.n; ++i)
    for (int j = std::max(0, i - 5); j <= std::min(p.n - 1, i + 5); ++j)
      p.add(i, j, i == j ? 20.0 : value(gen));
  return p;
}

// Saddle-point matrix of a chain of 180 rigid bodies (7 coordinates each) and 179 joints
// (5 rows each, coupling two neighbouring bodies): [M, J^T; J, 0], n = 2155.
Pattern multibodyChain() {
  const int bodies = 180, joints = 179, dofs = 7, rowsPerJoint = 5;
  Pattern p;
  // 180 * 7 + 179 * 5 = 1260 + 895 = 2155; the body coordinates come first, the joint rows after
  // them.
  p.n = bodies * dofs + joints * rowsPerJoint;
  std::mt19937 gen(2);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int b = 0; b < bodies; ++b)
    for (int i = 0; i < dofs; ++i)
      for (int j = 0; j < dofs; ++j) p.add(b * dofs + i, b * dofs + j, i == j ? 10.0 : value(gen));
  for (int k = 0; k < joints; ++k) {
    // Joint k couples bodies k and k + 1, whose 14 coordinates are adjacent and start at k * 7.
    // Joint 3 fills rows 1275 to 1279 and columns 21 to 34. The lower right block gets no entries
    // at all, not even stored zeros.
    const int row = bodies * dofs + k * rowsPerJoint;
    for (int r = 0; r < rowsPerJoint; ++r) {
      for (int j = 0; j < 2 * dofs; ++j) {
        // Drawn once and stored at both mirrored positions, so that the upper block is exactly the
        // transpose of the lower one.
        const double x = value(gen);
        p.add(row + r, k * dofs + j, x);
        p.add(k * dofs + j, row + r, x);
      }
    }
  }
  return p;
}

// Both matrices are built on the first call, whichever is asked for, and live until the program
// ends, so callers may keep the reference. Any value other than 0 selects the chain.
const Pattern& pattern(int which) {
  static const Pattern band = banded();
  static const Pattern chain = multibodyChain();
  return which == 0 ? band : chain;
}

MBM_SparseMat_CSR3 csr3(const Pattern& p) {
  return MBM_SparseMat_CSR3(p.n, p.n, p.values, p.rows, p.cols);
}

// Eigen counts from zero, hence the - 1 on both indices. Row-major storage gives it the same
// compressed-row layout as the CSR3 matrix.
Eigen::SparseMatrix<double, Eigen::RowMajor> eigenMatrix(const Pattern& p) {
  std::vector<Eigen::Triplet<double>> t;
  for (std::size_t k = 0; k < p.values.size(); ++k)
    t.emplace_back(p.rows[k] - 1, p.cols[k] - 1, p.values[k]);
  Eigen::SparseMatrix<double, Eigen::RowMajor> m(p.n, p.n);
  m.setFromTriplets(t.begin(), t.end());
  return m;
}

void setLabel(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "banded" : "multibody chain");
}

// y = A x through the library's routine
void BM_Csr3TimesVector(benchmark::State& state) {
  const Pattern& p = pattern(static_cast<int>(state.range(0)));
  const MBM_SparseMat_CSR3 a = csr3(p);
  std::vector<double> x(p.n, 1.0), y(p.n);
  for (auto _ : state) {
    // 'N' asks for the product with the matrix itself, not its transpose. The routine takes the
    // one-based index arrays as they are.
    mathshim::mkl_dcsrgemv('N', p.n, a.values, a.rowStart, a.columnIndex, x.data(), y.data());
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  setLabel(state);
}

// the same product as a plain loop over the same arrays
void BM_Csr3TimesVectorReferenceLoop(benchmark::State& state) {
  const Pattern& p = pattern(static_cast<int>(state.range(0)));
  const MBM_SparseMat_CSR3 a = csr3(p);
  std::vector<double> x(p.n, 1.0), y(p.n);
  for (auto _ : state) {
    for (int i = 0; i < p.n; ++i) {
      double sum = 0.0;
      // rowStart and columnIndex are one-based, the C++ arrays zero-based, so each index drops by
      // one. Row 0 of the banded matrix has 6 entries: rowStart runs from 1 to 7 and k from 0 to
      // 5.
      for (int k = a.rowStart[i] - 1; k < a.rowStart[i + 1] - 1; ++k)
        sum += a.values[k] * x[a.columnIndex[k] - 1];
      y[i] = sum;
    }
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  setLabel(state);
}

void BM_EigenSparseTimesVector(benchmark::State& state) {
  const Pattern& p = pattern(static_cast<int>(state.range(0)));
  const Eigen::SparseMatrix<double, Eigen::RowMajor> a = eigenMatrix(p);
  Eigen::VectorXd x = Eigen::VectorXd::Ones(p.n), y(p.n);
  for (auto _ : state) {
    y.noalias() = a * x;
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  setLabel(state);
}

// C = A A, both phases and the new block of C
void BM_Csr3TimesCsr3(benchmark::State& state) {
  const Pattern& p = pattern(static_cast<int>(state.range(0)));
  const MBM_SparseMat_CSR3 a = csr3(p);
  // Starts without entries; the multiplication supplies both the structure and the values.
  MBM_SparseMat_CSR3 c(p.n, p.n, {}, {}, {});
  for (auto _ : state) {
    // The same c is passed each time, so from the second iteration on the call replaces an earlier
    // product of equal structure.
    a.multiplySparseMatrix(a, c, false);
    benchmark::DoNotOptimize(c.values);
  }
  setLabel(state);
}

void BM_EigenSparseTimesSparse(benchmark::State& state) {
  const Pattern& p = pattern(static_cast<int>(state.range(0)));
  const Eigen::SparseMatrix<double, Eigen::RowMajor> a = eigenMatrix(p);
  Eigen::SparseMatrix<double, Eigen::RowMajor> c(p.n, p.n);
  for (auto _ : state) {
    c = a * a;
    benchmark::DoNotOptimize(c.valuePtr());
  }
  setLabel(state);
}

// The argument picks the matrix in pattern and its name in setLabel: 0 the band, 1 the chain.
BENCHMARK(BM_Csr3TimesVector)->Arg(0)->Arg(1);
BENCHMARK(BM_Csr3TimesVectorReferenceLoop)->Arg(0)->Arg(1);
BENCHMARK(BM_EigenSparseTimesVector)->Arg(0)->Arg(1);
BENCHMARK(BM_Csr3TimesCsr3)->Arg(0)->Arg(1);
BENCHMARK(BM_EigenSparseTimesSparse)->Arg(0)->Arg(1);

}  // namespace
