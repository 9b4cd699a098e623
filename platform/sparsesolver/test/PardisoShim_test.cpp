#include "PardisoShim.h"

#include <gtest/gtest.h>
#include <klu.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "CompactFactors.h"

namespace {

// One-based CSR3 of a square matrix given row by row; zeros are not stored.
struct Csr {
  int n = 0;
  std::vector<double> a;
  std::vector<int> ja;
  std::vector<int> ia{1};

  // rows given by their entries: column -> value
  static Csr fromEntries(const std::vector<std::map<int, double>>& rows) {
    Csr m({});
    m.n = static_cast<int>(rows.size());
    for (const auto& row : rows) {
      for (const auto& entry : row) {
        if (entry.second == 0.0) continue;
        m.a.push_back(entry.second);
        m.ja.push_back(entry.first + 1);
      }
      m.ia.push_back(static_cast<int>(m.a.size()) + 1);
    }
    return m;
  }

  explicit Csr(const std::vector<std::vector<double>>& rows) : n(static_cast<int>(rows.size())) {
    for (const auto& row : rows) {
      for (std::size_t j = 0; j < row.size(); ++j) {
        if (row[j] == 0.0) continue;
        a.push_back(row[j]);
        ja.push_back(static_cast<int>(j) + 1);
      }
      ia.push_back(static_cast<int>(a.size()) + 1);
    }
  }

  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> y(n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int p = ia[i] - 1; p < ia[i + 1] - 1; ++p) y[i] += a[p] * x[ja[p] - 1];
    return y;
  }

  // max_i |b - A x|_i / (|A| |x| + |b|)_i
  double backwardError(const std::vector<double>& x, const std::vector<double>& b) const {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
      double r = b[i];
      double w = std::fabs(b[i]);
      for (int p = ia[i] - 1; p < ia[i + 1] - 1; ++p) {
        r -= a[p] * x[ja[p] - 1];
        w += std::fabs(a[p] * x[ja[p] - 1]);
      }
      largest = std::max(largest, std::fabs(r) / w);
    }
    return largest;
  }
};

// A handle with the parameters of the persistent solver; released on destruction.
struct Shim {
  void* pt[64] = {};
  int iparm[64] = {};
  int maxfct = 1;
  int mnum = 1;
  int mtype = 11;
  int nrhs = 1;
  int msglvl = 0;

  Shim() {
    iparm[0] = 1;
    iparm[1] = 3;
    iparm[7] = 4;
    iparm[9] = 13;
    iparm[17] = -1;
    iparm[18] = -1;
  }
  ~Shim() { release(); }

  int call(int phase, const Csr& A, double* b, double* x) {
    int error = 99;
    int perm = 0;
    pardisoshim::pardiso(pt, &maxfct, &mnum, &mtype, &phase, &A.n, A.a.data(), A.ia.data(),
                         A.ja.data(), &perm, &nrhs, iparm, &msglvl, b, x, &error);
    return error;
  }
  int release() {
    Csr none({});
    double dummy = 0.0;
    return call(-1, none, &dummy, &dummy);
  }
  // phases 22 and 33; x gets the solution
  int factorAndSolve(const Csr& A, std::vector<double>& b, std::vector<double>& x) {
    double dummy = 0.0;
    const int e = call(22, A, &dummy, &dummy);
    if (e != 0) return e;
    x.assign(A.n, 0.0);
    return call(33, A, b.data(), x.data());
  }
};

void expectNear(const std::vector<double>& x, const std::vector<double>& expected, double tol) {
  ASSERT_EQ(x.size(), expected.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected[i], tol) << "entry " << i;
}

// zero diagonal: the factorisation has to pivot off the diagonal
const Csr zeroDiagonal({{0, 2, 0, 1}, {3, 0, 1, 0}, {0, 1, 0, 4}, {1, 0, 5, 0}});
// same pattern, other values
const Csr zeroDiagonalOther({{0, -1, 0, 2}, {4, 0, 3, 0}, {0, 2, 0, -1}, {2, 0, 1, 0}});

TEST(PardisoShim, SolvesAndRefactorsOnOnePatternWithAndWithoutScalingAndMatching) {
  for (int scalingAndMatching = 0; scalingAndMatching <= 1; ++scalingAndMatching) {
    SCOPED_TRACE("scaling and matching " + std::to_string(scalingAndMatching));
    Shim shim;
    shim.iparm[10] = scalingAndMatching;
    shim.iparm[12] = scalingAndMatching;
    double dummy = 0.0;
    ASSERT_EQ(shim.call(11, zeroDiagonal, &dummy, &dummy), 0);

    const std::vector<double> x1 = {1.0, 2.0, 3.0, 4.0};
    std::vector<double> b = zeroDiagonal.times(x1);
    const std::vector<double> bCopy = b;
    std::vector<double> x;
    ASSERT_EQ(shim.factorAndSolve(zeroDiagonal, b, x), 0);
    expectNear(x, x1, 1e-14);
    EXPECT_EQ(b, bCopy);
    EXPECT_GE(shim.iparm[17], 8);  // at least the entries of A

    // new values, pattern analysed once
    const std::vector<double> x2 = {-1.0, 0.5, 2.0, -3.0};
    b = zeroDiagonalOther.times(x2);
    ASSERT_EQ(shim.factorAndSolve(zeroDiagonalOther, b, x), 0);
    expectNear(x, x2, 1e-14);

    // a second right-hand side on the same factors
    const std::vector<double> x3 = {0.0, -2.0, 7.0, 1.0};
    b = zeroDiagonalOther.times(x3);
    ASSERT_EQ(shim.call(33, zeroDiagonalOther, b.data(), x.data()), 0);
    expectNear(x, x3, 1e-14);
    EXPECT_EQ(shim.release(), 0);
    EXPECT_EQ(shim.pt[0], nullptr);
  }
}

// The Jacobian shape of a chain of rigid bodies: per body 7 coordinates (position, Euler
// parameters) with a dense mass block and one normalisation row on the Euler parameters;
// per joint `rows` rows on the coordinates of the two bodies it joins and a coupling block
// between them (the derivative of the joint's reaction); the first joint holds body 0 to the
// ground. `closed` adds a joint of two rows between the last body and the first one.
Csr chainSaddlePoint(int bodies, int rows, bool closed) {
  const int joints = bodies + (closed ? 1 : 0);
  const int coordinates = 7 * bodies;
  const int n = coordinates + bodies + rows * joints - (closed ? rows - 2 : 0);
  std::vector<std::map<int, double>> A(n);
  auto value = [](int i, int j) {
    return 0.2 + 0.5 * std::fabs(std::sin(1.0 + 3.1 * i + 1.7 * j));
  };
  auto couple = [&](int row, int col) {
    A[row][col] = value(row, col);
    A[col][row] = value(col, row);
  };
  int row = coordinates;
  for (int b = 0; b < bodies; ++b) {
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) A[7 * b + i][7 * b + j] = i == j ? 4.0 : 0.1 * value(i, j);
    for (int j = 3; j < 7; ++j) couple(row, 7 * b + j);
    ++row;
  }
  for (int k = 0; k < joints; ++k) {
    const bool closing = k == bodies;
    const int first = closing ? bodies - 1 : k;
    const int second = closing ? 0 : k - 1;
    for (int r = 0; r < (closing ? 2 : rows); ++r, ++row) {
      for (int j = r < 3 ? 0 : 3; j < 7; ++j) {
        couple(row, 7 * first + j);
        if (second >= 0) couple(row, 7 * second + j);
      }
    }
    if (second >= 0)
      for (int i = 3; i < 7; ++i)
        for (int j = 3; j < 7; ++j) {
          A[7 * first + i][7 * second + j] = 0.01 * value(i, j);
          A[7 * second + j][7 * first + i] = 0.01 * value(j, i);
        }
  }
  return Csr::fromEntries(A);
}

TEST(PardisoShim, FillOfChainJacobiansGrowsLinearly) {
  const struct {
    const char* name;
    int rows;
    bool closed;
  } chains[] = {{"spherical joints", 3, false},
                {"revolute joints", 5, false},
                {"revolute joints, closed", 5, true}};
  for (const auto& chain : chains) {
    for (int scalingAndMatching = 0; scalingAndMatching <= 1; ++scalingAndMatching) {
      SCOPED_TRACE(std::string(chain.name) + ", scaling and matching " +
                   std::to_string(scalingAndMatching));
      double fillPerBody[2] = {0.0, 0.0};
      const int sizes[2] = {10, 120};
      for (int k = 0; k < 2; ++k) {
        const Csr A = chainSaddlePoint(sizes[k], chain.rows, chain.closed);
        Shim shim;
        shim.iparm[10] = scalingAndMatching;
        shim.iparm[12] = scalingAndMatching;
        double dummy = 0.0;
        ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
        std::vector<double> xTrue(A.n);
        for (int i = 0; i < A.n; ++i) xTrue[i] = std::cos(0.5 + i);
        std::vector<double> b = A.times(xTrue);
        std::vector<double> x;
        ASSERT_EQ(shim.factorAndSolve(A, b, x), 0);
        EXPECT_LE(A.backwardError(x, b), 1e-14);
        fillPerBody[k] = static_cast<double>(shim.iparm[17]) / sizes[k];
      }
      EXPECT_LT(fillPerBody[1], 1.3 * fillPerBody[0])
          << fillPerBody[0] << " entries per body at " << sizes[0] << " bodies, " << fillPerBody[1]
          << " at " << sizes[1];
    }
  }
}

// Five-point Laplacian of a k x k grid, unsymmetric in its off-diagonal values: its factors
// hold several times its entries whatever the ordering.
Csr gridLaplacian(int k) {
  const int n = k * k;
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      const int p = i * k + j;
      A[p][p] = 4.0;
      if (i > 0) A[p][p - k] = -1.0;
      if (i + 1 < k) A[p][p + k] = -0.9;
      if (j > 0) A[p][p - 1] = -1.1;
      if (j + 1 < k) A[p][p + 1] = -0.8;
    }
  }
  return Csr(A);
}

TEST(PardisoShim, FactorsThatOutgrowTheirFirstReservationSolveAlikeWhenFactoredAgain) {
  const Csr A = gridLaplacian(16);
  Shim shim;
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
  std::vector<double> xTrue(A.n);
  for (int i = 0; i < A.n; ++i) xTrue[i] = std::sin(0.3 + i);
  std::vector<double> b = A.times(xTrue);
  std::vector<double> first;
  ASSERT_EQ(shim.factorAndSolve(A, b, first), 0);
  EXPECT_LE(A.backwardError(first, b), 1e-14);
  // L + U - I hold more than twice the entries and rows of A, so one factor outgrew the room of
  // the first factorisation (the entries of A and one per row)
  EXPECT_GT(shim.iparm[17], 2 * (static_cast<int>(A.a.size()) + A.n));
  // the same pattern analysed again: fresh factors in the room learnt from the first ones
  ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
  std::vector<double> again;
  ASSERT_EQ(shim.factorAndSolve(A, b, again), 0);
  EXPECT_EQ(again, first);
}

TEST(PardisoShim, AnalysisOfTheSamePatternDropsOnlyTheFactors) {
  Shim shim;
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, zeroDiagonal, &dummy, &dummy), 0);
  std::vector<double> b = zeroDiagonal.times({1.0, 2.0, 3.0, 4.0});
  std::vector<double> x;
  ASSERT_EQ(shim.factorAndSolve(zeroDiagonal, b, x), 0);
  ASSERT_EQ(shim.call(11, zeroDiagonalOther, &dummy, &dummy), 0);
  EXPECT_EQ(shim.call(33, zeroDiagonalOther, b.data(), x.data()), -1) << "factors kept";
  b = zeroDiagonalOther.times({-1.0, 0.5, 2.0, -3.0});
  ASSERT_EQ(shim.factorAndSolve(zeroDiagonalOther, b, x), 0);
  expectNear(x, {-1.0, 0.5, 2.0, -3.0}, 1e-14);
  // another pattern is analysed anew
  const Csr other({{2, 1, 0}, {1, 0, 1}, {0, 1, 3}});
  ASSERT_EQ(shim.call(11, other, &dummy, &dummy), 0);
  b = other.times({1.0, -1.0, 2.0});
  ASSERT_EQ(shim.factorAndSolve(other, b, x), 0);
  expectNear(x, {1.0, -1.0, 2.0}, 1e-14);
}

// copies of A along the diagonal: one block each for the block triangular form
Csr blockDiagonal(const Csr& A, int copies) {
  std::vector<std::map<int, double>> rows(static_cast<std::size_t>(copies) * A.n);
  for (int copy = 0; copy < copies; ++copy)
    for (int i = 0; i < A.n; ++i)
      for (int p = A.ia[i] - 1; p < A.ia[i + 1] - 1; ++p)
        rows[copy * A.n + i][copy * A.n + A.ja[p] - 1] = A.a[p];
  return Csr::fromEntries(rows);
}

// x repeated copies times
std::vector<double> repeated(const std::vector<double>& x, int copies) {
  std::vector<double> all;
  for (int copy = 0; copy < copies; ++copy) all.insert(all.end(), x.begin(), x.end());
  return all;
}

TEST(PardisoShim, RefactorisationWithUnstablePivotsPivotsAgain) {
  // the first values make the diagonal the pivots; the second ones would give a growth of
  // 1e12 on those pivots, so only new pivots give an accurate solution without refinement;
  // 15000 copies give factors large enough for the solve's compact copy
  for (int copies : {1, 15000}) {
    for (int maxSteps : {0, 4}) {
      SCOPED_TRACE("copies " + std::to_string(copies) + ", refinement steps " +
                   std::to_string(maxSteps));
      Shim shim;
      shim.iparm[7] = maxSteps;
      const Csr first = blockDiagonal(Csr({{4, 1}, {1, 3}}), copies);
      const Csr second = blockDiagonal(Csr({{1e-12, 1}, {1, 1e-12}}), copies);
      double dummy = 0.0;
      ASSERT_EQ(shim.call(11, first, &dummy, &dummy), 0);
      std::vector<double> b = first.times(repeated({1.0, 1.0}, copies));
      std::vector<double> x;
      ASSERT_EQ(shim.factorAndSolve(first, b, x), 0);
      b = second.times(repeated({1.0, 2.0}, copies));
      ASSERT_EQ(shim.factorAndSolve(second, b, x), 0);
      expectNear(x, repeated({1.0, 2.0}, copies), 1e-14);
      EXPECT_EQ(shim.iparm[6], 0);
      // the new pivots serve the next right-hand side
      b = second.times(repeated({-3.0, 0.5}, copies));
      ASSERT_EQ(shim.call(33, second, b.data(), x.data()), 0);
      expectNear(x, repeated({-3.0, 0.5}, copies), 1e-14);
      EXPECT_EQ(shim.iparm[6], 0);
    }
  }
}

// Diagonals just above KLU's pivot tolerance (0.001 of the column) are taken as pivots and
// give a pivot growth of about 1e3 per step; an odd order leaves a row without a partner.
Csr growingPivots(int n) {
  std::vector<std::vector<double>> rows(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    rows[i][i] = 0.0011 * (1.0 + 0.01 * i);
    if (i + 1 < n) rows[i][i + 1] = 1.0 + 0.1 * i;
    if (i > 0) rows[i][i - 1] = -0.9 + 0.05 * i;
    rows[i][(i * 7 + 3) % n] += 0.5;
  }
  return Csr(rows);
}

TEST(PardisoShim, IterativeRefinementReachesTheRequiredBackwardError) {
  for (int n : {30, 45}) {
    SCOPED_TRACE("order " + std::to_string(n));
    const Csr A = growingPivots(n);
    std::vector<double> xTrue(n);
    for (int i = 0; i < n; ++i) xTrue[i] = std::sin(1.0 + i);
    const double eps = std::numeric_limits<double>::epsilon();

    // backward error and refinement steps of a solve
    auto solve = [&](int maxSteps, double required, int* steps) {
      Shim shim;
      shim.iparm[7] = maxSteps;
      double dummy = 0.0;
      EXPECT_FALSE(pardisoshim::setRequiredBackwardError(shim.pt, required)) << "no handle";
      EXPECT_EQ(shim.call(11, A, &dummy, &dummy), 0);
      EXPECT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, required));
      std::vector<double> b = A.times(xTrue);
      std::vector<double> x;
      EXPECT_EQ(shim.factorAndSolve(A, b, x), 0);
      EXPECT_LE(shim.iparm[6], maxSteps);
      *steps = shim.iparm[6];
      return A.backwardError(x, b);
    };
    int steps = 0;
    const double unrefined = solve(0, 0.0, &steps);
    int fullSteps = 0;
    EXPECT_LE(solve(4, 0.0, &fullSteps), 4 * eps);
    // a required backward error between the two stops at the first step that meets it
    const double required = std::sqrt(unrefined * eps);
    ASSERT_GT(required, 4 * eps);
    EXPECT_LE(solve(4, required, &steps), required);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, fullSteps);
    int fewer = 0;
    EXPECT_GT(solve(steps - 1, required, &fewer), required);
  }
}

TEST(PardisoShim, RowsOfSubnormalTermsDoNotAskForRefinement) {
  // x_i = 0.1 x_(i-1) from x_0 = 1 reaches the subnormal range at the end, where the rounding
  // of a row's terms is large against their sum: the plain componentwise error is large there,
  // though x is as accurate as doubles hold it
  const int n = 330;
  std::vector<std::map<int, double>> rows(n);
  for (int i = 0; i < n; ++i) {
    rows[i][i] = 3.0;
    if (i > 0) rows[i][i - 1] = -0.3;
  }
  const Csr A = Csr::fromEntries(rows);
  std::vector<double> b(n, 0.0);
  b[0] = 3.0;
  Shim shim;
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
  ASSERT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, 1e-12));
  std::vector<double> x;
  ASSERT_EQ(shim.factorAndSolve(A, b, x), 0);
  ASSERT_GT(A.backwardError(x, b), 1e-3);
  EXPECT_EQ(shim.iparm[6], 0);
  for (int i = 0; i < n; ++i) {
    const double expected = std::pow(10.0, -i);
    EXPECT_NEAR(x[i], expected, 1e-13 * expected + 1e-321) << "entry " << i;
  }
}

TEST(PardisoShim, FactorsWhoseSolveMetTheRequiredErrorUnrefinedAreNotRefinedUntilFactoredAgain) {
  // on these factors A sin(1 + i) is solved to about 5e-12 unrefined, the first unit vector to
  // about 1e-10, and A e_1 exactly
  const Csr A = growingPivots(30);
  std::vector<double> xTrue(A.n);
  for (int i = 0; i < A.n; ++i) xTrue[i] = std::sin(1.0 + i);
  const std::vector<double> accurate = A.times(xTrue);
  std::vector<double> unit(A.n, 0.0);
  unit[0] = 1.0;
  std::vector<double> column(A.n, 0.0);
  column[1] = 1.0;
  const std::vector<double> exact = A.times(column);
  const double required = 2e-11;

  Shim shim;
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
  ASSERT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, required));
  const struct {
    const char* name;
    bool factorFirst;
    const std::vector<double>* b;
    bool refined;
    bool meetsRequired;
  } solves[] = {
      {"met unrefined", true, &accurate, false, true},
      {"on factors that met it", false, &unit, false, false},
      {"refined on new factors", true, &unit, true, true},
      {"refined again", false, &unit, true, true},
      {"met unrefined later", false, &accurate, false, true},
      {"on factors that met it later", false, &unit, false, false},
      {"exact on new factors", true, &exact, false, true},
      {"refined after an exact solve", false, &unit, true, true},
  };
  for (const auto& c : solves) {
    SCOPED_TRACE(c.name);
    if (c.factorFirst) {
      ASSERT_EQ(shim.call(22, A, &dummy, &dummy), 0);
    }
    std::vector<double> b = *c.b;
    std::vector<double> x(A.n, 0.0);
    ASSERT_EQ(shim.call(33, A, b.data(), x.data()), 0);
    EXPECT_EQ(shim.iparm[6] > 0, c.refined);
    EXPECT_EQ(A.backwardError(x, b) <= required, c.meetsRequired) << A.backwardError(x, b);
  }
}

// x = A^-1 b by KLU itself on A^T, factored as the handle factors it (COLAMD, no BTF, no
// scaling) and, when refactor is set, refactored with the values of B.
TEST(PardisoShim, IndependentSolvesFactorAndRefineAsOnHandlesOfTheirOwn) {
  // diagonals below KLU's pivot tolerance: new pivots are off the diagonal, while the
  // diagonal pivots of the first values keep the required error of 1e-6 unrefined
  for (int copies : {1, 15000}) {
    SCOPED_TRACE("copies " + std::to_string(copies));
    const Csr first = blockDiagonal(Csr({{4, 1}, {1, 3}}), copies);
    const Csr second = blockDiagonal(Csr({{5e-4, 1}, {1, 5e-4}}), copies);
    std::vector<double> b = second.times(repeated({1.0, 2.0}, copies));
    double dummy = 0.0;
    std::vector<double> fresh, x, firstX;
    {
      Shim shim;
      ASSERT_EQ(shim.call(11, second, &dummy, &dummy), 0);
      ASSERT_EQ(shim.factorAndSolve(second, b, fresh), 0);
    }
    for (bool independent : {false, true}) {
      Shim shim;
      shim.iparm[7] = 0;
      EXPECT_FALSE(pardisoshim::setIndependentSolves(shim.pt));
      ASSERT_EQ(shim.call(11, first, &dummy, &dummy), 0);
      ASSERT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, 1e-6));
      if (independent) {
        ASSERT_TRUE(pardisoshim::setIndependentSolves(shim.pt));
      }
      std::vector<double> bFirst = first.times(repeated({1.0, 1.0}, copies));
      ASSERT_EQ(shim.factorAndSolve(first, bFirst, firstX), 0);
      ASSERT_EQ(shim.factorAndSolve(second, b, x), 0);
      expectNear(x, repeated({1.0, 2.0}, copies), 1e-9);
      // bit for bit the solution of a fresh factorisation only with new pivots
      EXPECT_EQ(x == fresh, independent);
    }
  }

  // a solve that needs refinement after one on the same factors that met the required error
  // unrefined (see the test of factors that met it) is refined as on fresh factors
  const Csr A = growingPivots(30);
  std::vector<double> xTrue(A.n);
  for (int i = 0; i < A.n; ++i) xTrue[i] = std::sin(1.0 + i);
  std::vector<double> accurate = A.times(xTrue);
  std::vector<double> unit(A.n, 0.0);
  unit[0] = 1.0;
  const double required = 2e-11;
  Shim shim;
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
  ASSERT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, required));
  ASSERT_TRUE(pardisoshim::setIndependentSolves(shim.pt));
  std::vector<double> x;
  ASSERT_EQ(shim.factorAndSolve(A, accurate, x), 0);
  EXPECT_EQ(shim.iparm[6], 0);
  ASSERT_EQ(shim.call(33, A, unit.data(), x.data()), 0);
  EXPECT_GT(shim.iparm[6], 0);
  EXPECT_LE(A.backwardError(x, unit), required);
}

std::vector<double> kluSolve(const Csr& A, const Csr* B, const std::vector<double>& b) {
  std::vector<int> start(A.ia), index(A.ja);
  for (int& v : start) --v;
  for (int& v : index) --v;
  klu_common common;
  klu_defaults(&common);
  common.ordering = 1;
  common.btf = 0;
  common.scale = 0;
  klu_symbolic* symbolic = klu_analyze(A.n, start.data(), index.data(), &common);
  klu_numeric* numeric =
      klu_factor(start.data(), index.data(), const_cast<double*>(A.a.data()), symbolic, &common);
  if (B != nullptr)
    klu_refactor(start.data(), index.data(), const_cast<double*>(B->a.data()), symbolic, numeric,
                 &common);
  std::vector<double> x = b;
  klu_tsolve(symbolic, numeric, A.n, 1, x.data(), &common);
  klu_free_numeric(&numeric, &common);
  klu_free_symbolic(&symbolic, &common);
  return x;
}

// Arrow matrix: a diagonal with a full last row and column, whose factors reach far from the
// diagonal.
Csr arrow(int n) {
  std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    A[i][i] = 4.0 + std::sin(i);
    A[i][n - 1] = 0.5 + 0.1 * std::cos(i);
    A[n - 1][i] = 0.3 + 0.1 * std::sin(2.0 * i);
  }
  A[n - 1][n - 1] = 2.0 * n;
  return Csr(A);
}

TEST(PardisoShim, SolvesToTheLastBitAsKluOnTheSameFactors) {
  const struct {
    const char* name;
    Csr A;
  } cases[] = {{"spherical chain", chainSaddlePoint(40, 3, false)},
               // factors of more than 1 MiB, which the solve copies into a compact form
               {"long spherical chain", chainSaddlePoint(700, 3, false)},
               {"long revolute chain", chainSaddlePoint(450, 5, false)},
               {"revolute chain, closed", chainSaddlePoint(450, 5, true)},
               {"arrow", arrow(400)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // other values on the same pattern, for the refactorisation
    Csr B = c.A;
    for (std::size_t p = 0; p < B.a.size(); ++p)
      B.a[p] *= 1.0 + 0.1 * std::sin(0.3 * static_cast<double>(p));
    std::vector<double> b(c.A.n);
    for (int i = 0; i < c.A.n; ++i) b[i] = std::cos(0.7 * i) + 0.01 * i;

    Shim shim;
    shim.iparm[7] = 0;  // no refinement: KLU's solve alone
    double dummy = 0.0;
    ASSERT_EQ(shim.call(11, c.A, &dummy, &dummy), 0);
    ASSERT_TRUE(pardisoshim::setRequiredBackwardError(shim.pt, 1.0));
    std::vector<double> x;
    ASSERT_EQ(shim.factorAndSolve(c.A, b, x), 0);
    const std::vector<double> first = kluSolve(c.A, nullptr, b);
    for (int i = 0; i < c.A.n; ++i) ASSERT_EQ(x[i], first[i]) << "entry " << i;
    // refactored on the pivots of the first factorisation
    ASSERT_EQ(shim.factorAndSolve(B, b, x), 0);
    const std::vector<double> second = kluSolve(c.A, &B, b);
    for (int i = 0; i < c.A.n; ++i) ASSERT_EQ(x[i], second[i]) << "entry " << i;
    EXPECT_LE(B.backwardError(x, b), 1e-10);
  }
}

// The used part of each array of two compact forms, entry for entry.
void expectSameCompactFactors(const pardisoshim::CompactFactors& read,
                              const pardisoshim::CompactFactors& extracted, int n) {
  ASSERT_EQ(read.valid, extracted.valid);
  if (!read.valid) return;
  std::size_t uCount = 0, lCount = 0;
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(read.uLength[k], extracted.uLength[k]) << "column " << k << " of U";
    ASSERT_EQ(read.lLength[k], extracted.lLength[k]) << "column " << n - 1 - k << " of L";
    ASSERT_EQ(read.uDiagonal[k], extracted.uDiagonal[k]) << "diagonal " << k;
    uCount += read.uLength[k];
    lCount += read.lLength[k];
  }
  for (std::size_t e = 0; e < uCount; ++e) {
    ASSERT_EQ(read.uDistance[e], extracted.uDistance[e]) << "entry " << e << " of U";
    ASSERT_EQ(read.uValue[e], extracted.uValue[e]) << "entry " << e << " of U";
  }
  for (std::size_t e = 0; e < lCount; ++e) {
    ASSERT_EQ(read.lDistance[e], extracted.lDistance[e]) << "entry " << e << " of L";
    ASSERT_EQ(read.lValue[e], extracted.lValue[e]) << "entry " << e << " of L";
  }
  EXPECT_EQ(read.q, extracted.q);
  EXPECT_EQ(read.p, extracted.p);
}

TEST(PardisoShim, CompactFactorsReadFromKluEqualTheExtractedOnes) {
  const struct {
    const char* name;
    Csr A;
    int btf;
    int scale;
    bool read;   // laid out as one unscaled block, read straight from KLU
    bool valid;  // fits the byte-sized distances
  } cases[] = {{"spherical chain", chainSaddlePoint(60, 3, false), 0, 0, true, true},
               {"revolute chain", chainSaddlePoint(60, 5, false), 0, 0, true, true},
               {"revolute chain, closed: far from the diagonal", chainSaddlePoint(60, 5, true), 0,
                0, true, false},
               {"zero diagonal, pivoted off it", zeroDiagonal, 0, 0, true, true},
               {"arrow, beyond a byte", arrow(400), 0, 0, true, false},
               {"two blocks", blockDiagonal(chainSaddlePoint(10, 3, false), 2), 1, 0, false, false},
               {"scaled", chainSaddlePoint(20, 5, false), 0, 2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> start(c.A.ia), index(c.A.ja);
    for (int& v : start) --v;
    for (int& v : index) --v;
    Csr B = c.A;
    for (std::size_t p = 0; p < B.a.size(); ++p)
      B.a[p] *= 1.0 + 0.1 * std::sin(0.3 * static_cast<double>(p));
    // values far from those of the pivots: a growth well below 1
    Csr unstable = c.A;
    for (std::size_t p = 0; p < unstable.a.size(); ++p)
      unstable.a[p] *= p % 3 == 0 ? 1e-5 : 1.0 + 0.5 * std::sin(0.7 * static_cast<double>(p));
    klu_common common;
    klu_defaults(&common);
    common.ordering = 1;
    common.btf = c.btf;
    common.scale = c.scale;
    klu_symbolic* symbolic = klu_analyze(c.A.n, start.data(), index.data(), &common);
    ASSERT_NE(symbolic, nullptr);
    klu_numeric* numeric = klu_factor(start.data(), index.data(), const_cast<double*>(c.A.a.data()),
                                      symbolic, &common);
    ASSERT_NE(numeric, nullptr);
    if (c.btf != 0) {
      EXPECT_GT(symbolic->nblocks, 1);
    }

    pardisoshim::CompactFactors read, extracted;
    EXPECT_EQ(pardisoshim::compactFromNumeric(*symbolic, *numeric, read), c.read);
    pardisoshim::compactFromExtracted(symbolic, numeric, &common, extracted);
    EXPECT_EQ(extracted.valid, c.valid);
    if (c.read) expectSameCompactFactors(read, extracted, c.A.n);
    if (c.valid) {
      // and they solve as KLU does on them
      std::vector<double> b(c.A.n), x(c.A.n);
      for (int i = 0; i < c.A.n; ++i) b[i] = std::cos(0.7 * i) + 0.01 * i;
      pardisoshim::solveCompact(read, c.A.n, b.data(), x.data());
      std::vector<double> expected = b;
      klu_tsolve(symbolic, numeric, c.A.n, 1, expected.data(), &common);
      for (int i = 0; i < c.A.n; ++i) ASSERT_EQ(x[i], expected[i]) << "entry " << i;
      // and count their operations as KLU does
      ASSERT_TRUE(klu_flops(symbolic, numeric, &common));
      EXPECT_EQ(pardisoshim::compactFlops(read), common.flops);

      // other values on the same pivots: refactorised in the compact form alone, and by KLU
      pardisoshim::CompactFactors refactored = read;
      EXPECT_EQ(pardisoshim::refactorCompact(start.data(), index.data(), B.a.data(), refactored),
                pardisoshim::CompactRefactorisation::done);
      ASSERT_TRUE(klu_refactor(start.data(), index.data(), B.a.data(), symbolic, numeric, &common));
      ASSERT_TRUE(pardisoshim::compactFromNumeric(*symbolic, *numeric, read));
      pardisoshim::compactFromExtracted(symbolic, numeric, &common, extracted);
      expectSameCompactFactors(read, extracted, c.A.n);
      expectSameCompactFactors(refactored, read, c.A.n);
      // and the pivot growth is KLU's, of the first values on their own pivots too
      ASSERT_TRUE(klu_rgrowth(start.data(), index.data(), B.a.data(), symbolic, numeric, &common));
      EXPECT_EQ(pardisoshim::compactPivotGrowth(start.data(), B.a.data(), refactored),
                common.rgrowth);
      for (const Csr* M : {&c.A, static_cast<const Csr*>(&unstable)}) {
        ASSERT_EQ(pardisoshim::refactorCompact(start.data(), index.data(), M->a.data(), refactored),
                  pardisoshim::CompactRefactorisation::done);
        ASSERT_TRUE(klu_refactor(start.data(), index.data(), const_cast<double*>(M->a.data()),
                                 symbolic, numeric, &common));
        ASSERT_TRUE(klu_rgrowth(start.data(), index.data(), const_cast<double*>(M->a.data()),
                                symbolic, numeric, &common));
        EXPECT_EQ(pardisoshim::compactPivotGrowth(start.data(), M->a.data(), refactored),
                  common.rgrowth);
      }

      // a zero row of A leaves a zero pivot to both
      Csr singular = B;
      for (int p = singular.ia[1] - 1; p < singular.ia[2] - 1; ++p) singular.a[p] = 0.0;
      EXPECT_EQ(pardisoshim::refactorCompact(start.data(), index.data(), singular.a.data(),
                                             refactored),
                pardisoshim::CompactRefactorisation::zeroPivot);
      EXPECT_FALSE(
          klu_refactor(start.data(), index.data(), singular.a.data(), symbolic, numeric, &common));
      // and a value that is not finite is found wherever it is
      for (std::size_t p : {std::size_t{0}, B.a.size() - 1}) {
        Csr notFinite = B;
        notFinite.a[p] = p == 0 ? std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(pardisoshim::refactorCompact(start.data(), index.data(), notFinite.a.data(),
                                               refactored),
                  pardisoshim::CompactRefactorisation::nonFiniteValue);
      }
    }

    // moved from the last column back, KLU's storage given back column by column: the factors
    // as read, with numeric only to be freed then, or a misfit, or factors not laid out so
    EXPECT_EQ(pardisoshim::compactFromNumeric(*symbolic, *numeric, read), c.read);
    pardisoshim::CompactFactors moved;
    const pardisoshim::CompactMove move =
        pardisoshim::moveFromNumeric(*symbolic, *numeric, common, moved, 1);
    EXPECT_EQ(moved.valid, c.read && c.valid);
    EXPECT_EQ(common.status, KLU_OK);
    if (!c.read) {
      EXPECT_EQ(move, pardisoshim::CompactMove::notLaidOut);
    } else if (!c.valid) {
      EXPECT_TRUE(move == pardisoshim::CompactMove::misfit ||
                  move == pardisoshim::CompactMove::misfitReleased);
    } else {
      EXPECT_EQ(move, pardisoshim::CompactMove::moved);
      expectSameCompactFactors(moved, read, c.A.n);
      // what is left is the first column
      EXPECT_EQ(numeric->LUsize[0],
                static_cast<std::size_t>(std::min(numeric->Lip[1], numeric->Uip[1])));
    }
    klu_free_numeric(&numeric, &common);
    klu_free_symbolic(&symbolic, &common);
  }
}

TEST(PardisoShim, SingularOrNonFiniteMatricesGiveTheZeroPivotCode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Csr A;
  } cases[] = {
      {"rank one", Csr({{1, 2}, {2, 4}})},
      {"empty row", Csr({{1, 1}, {0, 0}})},
      {"no entries", Csr({{0, 0}, {0, 0}})},
      {"NaN entry", Csr({{1, nan}, {0, 1}})},
      {"infinite entry", Csr({{1, 0}, {0, std::numeric_limits<double>::infinity()}})},
      {"negative infinite entry", Csr({{-std::numeric_limits<double>::infinity(), 1}, {1, 1}})},
      {"NaN entry with its sign bit", Csr({{1, 1}, {-nan, 1}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shim shim;
    double dummy = 0.0;
    ASSERT_EQ(shim.call(11, c.A, &dummy, &dummy), 0);
    std::vector<double> b(2, 1.0);
    std::vector<double> x;
    EXPECT_EQ(shim.factorAndSolve(c.A, b, x), -4);
    // no factors are left to solve with
    x.assign(2, 0.0);
    EXPECT_EQ(shim.call(33, c.A, b.data(), x.data()), -1);
  }

  // the largest finite values and subnormal ones are values like any other
  {
    const double largest = std::numeric_limits<double>::max();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    const Csr extreme({{largest, subnormal}, {-subnormal, std::numeric_limits<double>::lowest()}});
    Shim shim;
    double dummy = 0.0;
    ASSERT_EQ(shim.call(11, extreme, &dummy, &dummy), 0);
    std::vector<double> b(2, 1.0);
    std::vector<double> x;
    EXPECT_EQ(shim.factorAndSolve(extreme, b, x), 0);
  }

  // a refactorisation of factors large enough for the solve's compact copy, with a value
  // that is not finite, after a zero pivot or alone, gives the code and leaves no factors
  {
    const int copies = 15000;
    const Csr good = blockDiagonal(Csr({{4, 1}, {1, 3}}), copies);
    // on the diagonal pivots of good the first pivot is zero: [[0, 1], [1, 0]] per block
    Csr swapped = good;
    for (int k = 0; k < copies; ++k) {
      swapped.a[4 * k] = 0.0;
      swapped.a[4 * k + 1] = 1.0;
      swapped.a[4 * k + 2] = 1.0;
      swapped.a[4 * k + 3] = 0.0;
    }
    for (const Csr& base : {good, swapped}) {
      Csr bad = base;
      bad.a.back() = nan;
      Shim shim;
      double dummy = 0.0;
      ASSERT_EQ(shim.call(11, good, &dummy, &dummy), 0);
      std::vector<double> b(good.n, 1.0);
      std::vector<double> x;
      ASSERT_EQ(shim.factorAndSolve(good, b, x), 0);
      EXPECT_EQ(shim.factorAndSolve(bad, b, x), -4);
      EXPECT_EQ(shim.call(33, bad, b.data(), x.data()), -1);
      // new pivots for finite values
      EXPECT_EQ(shim.factorAndSolve(base, b, x), 0);
    }
  }

  // a factorisation that fails after a good one leaves no factors either
  Shim shim;
  const Csr good({{1, 2}, {3, 4}});
  const Csr bad({{1, 2}, {2, 4}});
  double dummy = 0.0;
  ASSERT_EQ(shim.call(11, good, &dummy, &dummy), 0);
  std::vector<double> b(2, 1.0);
  std::vector<double> x;
  ASSERT_EQ(shim.factorAndSolve(good, b, x), 0);
  EXPECT_EQ(shim.factorAndSolve(bad, b, x), -4);
  EXPECT_EQ(shim.call(33, bad, b.data(), x.data()), -1);
}

TEST(PardisoShim, InconsistentInputGivesCodeMinusOne) {
  const Csr A({{2, 1}, {1, 3}});
  double dummy = 0.0;
  std::vector<double> b(2, 1.0);
  std::vector<double> x(2, 0.0);
  {
    Shim shim;
    EXPECT_EQ(shim.call(22, A, &dummy, &dummy), -1) << "factorisation before analysis";
    EXPECT_EQ(shim.call(33, A, b.data(), x.data()), -1) << "solve before analysis";
    ASSERT_EQ(shim.call(11, A, &dummy, &dummy), 0);
    EXPECT_EQ(shim.call(33, A, b.data(), x.data()), -1) << "solve before factorisation";
    const Csr larger({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(shim.call(22, larger, &dummy, &dummy), -1) << "other size than analysed";
    ASSERT_EQ(shim.call(22, A, &dummy, &dummy), 0);
    EXPECT_EQ(shim.call(33, A, b.data(), b.data()), -1) << "solution over the right-hand side";
    EXPECT_EQ(shim.call(12, A, &dummy, &dummy), -1) << "combined phase";
  }

  Csr zeroBased = A;
  for (int& i : zeroBased.ia) --i;
  for (int& j : zeroBased.ja) --j;
  Csr columnOutside = A;
  columnOutside.ja[1] = 3;
  Csr duplicate = A;
  duplicate.ja[1] = 1;
  Csr falling = A;
  falling.ia = {1, 3, 2};
  const struct {
    const char* name;
    const Csr* A;
  } patterns[] = {{"zero-based", &zeroBased},
                  {"column outside", &columnOutside},
                  {"duplicate entry", &duplicate},
                  {"falling row starts", &falling}};
  for (const auto& c : patterns) {
    Shim shim;
    EXPECT_EQ(shim.call(11, *c.A, &dummy, &dummy), -1) << c.name;
    EXPECT_EQ(shim.call(22, *c.A, &dummy, &dummy), -1) << c.name;
  }

  const struct {
    const char* name;
    int Shim::*field;
    int value;
  } arguments[] = {{"matrix type", &Shim::mtype, 2},
                   {"right-hand sides", &Shim::nrhs, 2},
                   {"factors", &Shim::maxfct, 2}};
  for (const auto& c : arguments) {
    Shim shim;
    shim.*c.field = c.value;
    EXPECT_EQ(shim.call(11, A, &dummy, &dummy), -1) << c.name;
  }
  for (int entry : {0, 3, 4, 5, 11, 34}) {
    Shim shim;
    shim.iparm[entry] = entry == 0 ? 0 : 1;
    EXPECT_EQ(shim.call(11, A, &dummy, &dummy), -1) << "iparm[" << entry << "]";
  }
}

TEST(PardisoShim, EmptySystemAndRepeatedRelease) {
  Shim shim;
  const Csr empty({});
  double dummy = 0.0;
  EXPECT_EQ(shim.call(11, empty, &dummy, &dummy), 0);
  EXPECT_EQ(shim.call(22, empty, &dummy, &dummy), 0);
  EXPECT_EQ(shim.call(33, empty, &dummy, &dummy), 0);
  EXPECT_EQ(shim.release(), 0);
  EXPECT_EQ(shim.release(), 0);
}

}  // namespace
