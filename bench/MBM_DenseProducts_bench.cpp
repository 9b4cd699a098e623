// The small dense products of the matrix library beside Eigen's fixed-size products.
// Names pair up: BM_<operation><shape>_MBM next to BM_<operation><shape>_Eigen.

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_MatMultWorkspace.h"

namespace {

// Times small matrix-matrix and matrix-vector products in two libraries on operands filled with
// the same sequence of numbers. The filling goes by storage index, not by row and column: with
// seed 0.3, element 4 becomes 0.3 + 0.4 = 0.7. Operands and results are created before each loop,
// so an iteration holds only the product and the barriers that keep it from being removed. The
// shared loops take their shape as run-time arguments on one side and as template types on the
// other, and the thin BM_ functions bind the shapes.
void fillGeneral(MBM_GeneralDenseMatrix& m, double seed) {
  for (unsigned k = 0; k < m.numRows * m.numCols; ++k) m.data[k] = seed + 0.1 * k;
}

// Needs a fixed-size matrix type, since m is declared without dimensions and its size comes from
// the type: nine elements for Matrix3d, 0.3 to 1.1 with seed 0.3.
template <class EigenMatrix>
EigenMatrix eigenFilled(double seed) {
  EigenMatrix m;
  for (Eigen::Index k = 0; k < m.size(); ++k) m.data()[k] = seed + 0.1 * static_cast<double>(k);
  return m;
}

// C = A*B with A rows x inner, B inner x cols
void mbmMatMatMult(benchmark::State& state, unsigned rows, unsigned inner, unsigned cols) {
  MBM_GeneralDenseMatrix a(rows, inner), b(inner, cols), c(rows, cols, 0.0);
  fillGeneral(a, 0.3);
  fillGeneral(b, -0.7);
  // One workspace serves all iterations, so constructing it is not timed.
  MBM_MatMultWorkspace workspace;
  for (auto _ : state) {
    workspace.matMatMult(a, b, c, false, false, 1.0, 0.0);
    benchmark::DoNotOptimize(c.data);
    // The line above only exposes the pointer; this one makes the compiler treat the memory behind
    // it as read, so the stores of the product stay.
    benchmark::ClobberMemory();
  }
}

template <class A, class B, class C>
void eigenMatMatMult(benchmark::State& state) {
  const A a = eigenFilled<A>(0.3);
  const B b = eigenFilled<B>(-0.7);
  C c;
  for (auto _ : state) {
    // noalias writes the product straight into c without a temporary, which is valid because c is
    // neither operand.
    c.noalias() = a * b;
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
}

// y = A*x with A n x n
void mbmMatVecMult(benchmark::State& state, unsigned n) {
  MBM_GeneralDenseMatrix a(n, n);
  fillGeneral(a, 0.3);
  MBM_DenseStandAloneVector x(n, 1.5), y(n, 0.0);
  for (auto _ : state) {
    a.matVecMult(x, y, false, 1.0, 0.0);
    benchmark::DoNotOptimize(y.data);
    benchmark::ClobberMemory();
  }
}

template <class M, class V>
void eigenMatVecMult(benchmark::State& state) {
  const M a = eigenFilled<M>(0.3);
  // Naming the type V stores the constants in a real vector; with auto, x would be an unevaluated
  // expression.
  const V x = V::Constant(1.5);
  V y;
  for (auto _ : state) {
    y.noalias() = a * x;
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
}

void BM_MatMatMult3x3_MBM(benchmark::State& state) { mbmMatMatMult(state, 3, 3, 3); }
void BM_MatMatMult3x3_Eigen(benchmark::State& state) {
  eigenMatMatMult<Eigen::Matrix3d, Eigen::Matrix3d, Eigen::Matrix3d>(state);
}
void BM_MatMatMult4x4_MBM(benchmark::State& state) { mbmMatMatMult(state, 4, 4, 4); }
void BM_MatMatMult4x4_Eigen(benchmark::State& state) {
  eigenMatMatMult<Eigen::Matrix4d, Eigen::Matrix4d, Eigen::Matrix4d>(state);
}
// The one non-square case: 4x3 times 3x4 gives 4x4, so the inner size is 3.
void BM_MatMatMult4x3x4_MBM(benchmark::State& state) { mbmMatMatMult(state, 4, 3, 4); }
void BM_MatMatMult4x3x4_Eigen(benchmark::State& state) {
  eigenMatMatMult<Eigen::Matrix<double, 4, 3>, Eigen::Matrix<double, 3, 4>, Eigen::Matrix4d>(state);
}
void BM_MatVecMult3x3_MBM(benchmark::State& state) { mbmMatVecMult(state, 3); }
void BM_MatVecMult3x3_Eigen(benchmark::State& state) {
  eigenMatVecMult<Eigen::Matrix3d, Eigen::Vector3d>(state);
}
void BM_MatVecMult4x4_MBM(benchmark::State& state) { mbmMatVecMult(state, 4); }
void BM_MatVecMult4x4_Eigen(benchmark::State& state) {
  eigenMatVecMult<Eigen::Matrix4d, Eigen::Vector4d>(state);
}

}  // namespace

// Each pair is registered together so that its two results stand next to each other in the output.
BENCHMARK(BM_MatMatMult3x3_MBM);
BENCHMARK(BM_MatMatMult3x3_Eigen);
BENCHMARK(BM_MatMatMult4x4_MBM);
BENCHMARK(BM_MatMatMult4x4_Eigen);
BENCHMARK(BM_MatMatMult4x3x4_MBM);
BENCHMARK(BM_MatMatMult4x3x4_Eigen);
BENCHMARK(BM_MatVecMult3x3_MBM);
BENCHMARK(BM_MatVecMult3x3_Eigen);
BENCHMARK(BM_MatVecMult4x4_MBM);
BENCHMARK(BM_MatVecMult4x4_Eigen);
