/*
 * Tests a solver for symmetric eigenvalue problems that overwrites the matrix with its
 * eigenvectors, one per column, and puts the eigenvalues into w in ascending order. Because the
 * input is lost, the tests keep a copy and verify the pairs against it. The solver sizes w and its
 * own workspace to the problem, and the workspace stays in the object for the next call.
 */
#include "MBM_SymDenseEigenvalueProblem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MBM_DenseTestHelpers.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SDSubM_of_SDM.h"
#include "MBM_SymmetricDenseMatrix.h"

using mbmtest::at;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// residual max |A v_k - lambda_k v_k| and orthonormality max |V^T V - I| of a solution
void expectEigenpairs(const MBM_DenseMatrix& original, const MBM_DenseMatrix& vectors,
                      const MBM_DenseVector& w, double tolerance) {
  // The vectors need no fixed sign here: v and -v give the same residual and the same
  // orthonormality.
  const unsigned n = original.numRows;
  for (unsigned k = 0; k < n; ++k) {
    // The first value has no predecessor, and k - 1 would wrap around for an unsigned zero.
    if (k > 0) {
      EXPECT_LE(w.data[k - 1], w.data[k]) << "ascending";
    }
    for (unsigned i = 0; i < n; ++i) {
      double av = 0.0;
      for (unsigned l = 0; l < n; ++l) av += at(original, i, l) * at(vectors, l, k);
      EXPECT_NEAR(av, w.data[k] * at(vectors, i, k), tolerance) << "pair " << k << " row " << i;
    }
    for (unsigned l = 0; l < n; ++l) {
      double dot = 0.0;
      for (unsigned i = 0; i < n; ++i) dot += at(vectors, i, k) * at(vectors, i, l);
      EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, tolerance) << "columns " << k << "," << l;
    }
  }
}

}  // namespace

TEST(MBM_SymDenseEigenvalueProblem, KnownMatrixInClosedForm) {
  // [[2, 1, 0], [1, 2, 1], [0, 1, 2]]: lambda = 2 - sqrt2, 2, 2 + sqrt2 with eigenvectors
  // (1, -sqrt2, 1)/2, (1, 0, -1)/sqrt2, (1, sqrt2, 1)/2
  MBM_SymmetricDenseMatrix original(3, 0.0);
  for (unsigned i = 0; i < 3; ++i) original.setValue(i, i, 2.0);
  original.setValue(0, 1, 1.0);
  original.setValue(1, 2, 1.0);
  // A general matrix has separate cells for both triangles. In a symmetric one, the NaN written to
  // (1, 0) would replace (0, 1) as well.
  MBM_GeneralDenseMatrix a(original);
  a.setValue(1, 0, kNaN);  // the strict lower triangle is not read
  a.setValue(2, 1, kNaN);
  a.setValue(2, 0, kNaN);

  MBM_SymDenseEigenvalueProblem problem;
  MBM_DenseStandAloneVector w(1);
  problem.solve(a, w);
  ASSERT_EQ(w.size, 3u);
  const double r2 = std::sqrt(2.0);
  const double values[3] = {2.0 - r2, 2.0, 2.0 + r2};
  // Each inner row is one eigenvector, so vectors[k][i] is compared with column k of a.
  const double vectors[3][3] = {{0.5, -r2 / 2, 0.5}, {1 / r2, 0.0, -1 / r2}, {0.5, r2 / 2, 0.5}};
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_NEAR(w.data[k], values[k], 1e-14);
    // An eigenvector is fixed only up to its sign. The first component is non-zero in all three,
    // so it can settle the sign.
    const double sign = at(a, 0, k) > 0.0 ? 1.0 : -1.0;
    for (unsigned i = 0; i < 3; ++i)
      EXPECT_NEAR(at(a, i, k), sign * vectors[k][i], 1e-14) << k << "," << i;
  }
  expectEigenpairs(original, a, w, 1e-14);
  EXPECT_EQ(problem.workspace.size, 9u);
}

TEST(MBM_SymDenseEigenvalueProblem, WorkspaceLengthAndReuse) {
  MBM_SymDenseEigenvalueProblem problem;
  EXPECT_EQ(problem.workspace.size, 1000u);
  MBM_DenseStandAloneVector w(0);
  // The expected lengths equal 10 * n for n = 1 and 2, and n * n for n = 3 and 5. The workspace
  // therefore also shrinks, as from 20 to 9.
  const struct { unsigned n, lwork; } cases[] = {{1, 10}, {2, 20}, {3, 9}, {5, 25}};
  for (const auto& c : cases) {
    MBM_SymmetricDenseMatrix a(c.n, 0.0);
    a.fill("Random");
    MBM_SymmetricDenseMatrix original(a);
    problem.solve(a, w);
    EXPECT_EQ(problem.workspace.size, c.lwork) << c.n;
    EXPECT_EQ(w.size, c.n);
    expectEigenpairs(original, a, w, 1e-13);
    // the same n again keeps both arrays
    const double* work = problem.workspace.data;
    const double* values = w.data;
    // A fresh copy is needed, because a now holds eigenvectors.
    MBM_SymmetricDenseMatrix again(original);
    problem.solve(again, w);
    EXPECT_EQ(problem.workspace.data, work) << c.n;
    EXPECT_EQ(w.data, values) << c.n;
  }
}

TEST(MBM_SymDenseEigenvalueProblem, SolvesADiagonalBlockInPlace) {
  // the 2 x 2 block at (1, 1) of a 4 x 4 symmetric matrix, eigenvalues 1 and 3 of [[2, 1], [1, 2]]
  MBM_SymmetricDenseMatrix base(4, 7.0);
  MBM_SDSubM_of_SDM block(2, 1, base);
  block.setValue(0, 0, 2.0);
  block.setValue(1, 1, 2.0);
  block.setValue(0, 1, 1.0);
  MBM_SymDenseEigenvalueProblem problem;
  MBM_DenseStandAloneVector w(2);
  problem.solve(block, w);
  EXPECT_NEAR(w.data[0], 1.0, 1e-14);
  EXPECT_NEAR(w.data[1], 3.0, 1e-14);
  // The eigenvectors are (1, -1)/sqrt2 and (1, 1)/sqrt2 up to sign, so each component has the
  // magnitude sqrt(0.5).
  EXPECT_NEAR(std::fabs(block.getValue(0, 1)), std::sqrt(0.5), 1e-14);
  // Rows 0 and 3 enclose the block and must keep their fill value.
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(base.getValue(0, i), 7.0);
    EXPECT_EQ(base.getValue(3, i), 7.0);
  }
}

TEST(MBM_SymDenseEigenvalueProblem, EmptyMatrixGivesNoEigenpairs) {
  MBM_GeneralDenseMatrix empty(0, 0);
  MBM_SymDenseEigenvalueProblem problem;
  MBM_DenseStandAloneVector w(3, 1.0);
  problem.solve(empty, w);
  EXPECT_EQ(w.size, 0u);
}
