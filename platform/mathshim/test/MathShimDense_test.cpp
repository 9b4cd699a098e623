/*
 * Checks the dense layer against naive loops, closed formulas and small results worked out by
 * hand. Padding rows and operands that must stay unread are often filled with NaN or a marker
 * value, so that a stray read or write shows up in the comparison. The random-looking inputs come
 * from a fixed formula, which makes each run use the same numbers. The last two tests deal with
 * threads: one with the parsing of the requested count, the other with the threads the process
 * really has after a large product.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include "MathShim.h"

using namespace mathshim;

namespace {

// A NaN that enters a sum stays there, and it fails both EXPECT_EQ and EXPECT_NEAR, so one wrong
// read is enough to fail a test.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// deterministic, distinct, non-trivial entries
std::vector<double> sequence(std::size_t n, double start) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = start + 0.37 * static_cast<double>(i) - 0.011 * static_cast<double>(i * i);
  return v;
}

// element (i, j) of op(A) for a column-major A with leading dimension ld
double op(const std::vector<double>& a, int ld, bool trans, int i, int j) {
  // The reference loops index through this helper, so they share no indexing code with the layer
  // under test.
  return trans ? a[j + i * ld] : a[i + j * ld];
}

}  // namespace

TEST(MathShimDense, DgemvMatchesNaiveLoopsForBothFlagsAndScalars) {
  const int m = 5, n = 3, lda = 7;  // lda > m: padding rows must not be read as data
  // The two padding rows hold ordinary numbers here; stepping by m instead of lda would mix them
  // in and give wrong sums.
  std::vector<double> a = sequence(lda * n, 0.5);
  struct Case {
    char trans;
    double alpha, beta;
  };
  for (Case c :
       {Case{'N', 1.0, 0.0}, Case{'N', -2.0, 0.5}, Case{'T', 1.5, 1.0}, Case{'T', 0.7, 0.0}}) {
    const bool t = c.trans == 'T';
    // For 'T' op(A) is 3 x 5, so x needs 5 entries and y 3.
    const int lenX = t ? m : n, lenY = t ? n : m;
    std::vector<double> x = sequence(lenX, -1.0), y = sequence(lenY, 2.0), expected(lenY);
    for (int i = 0; i < lenY; ++i) {
      double sum = 0.0;
      for (int k = 0; k < lenX; ++k) sum += op(a, lda, t, i, k) * x[k];
      expected[i] = c.alpha * sum + c.beta * y[i];
    }
    // Done after expected has been computed from the finite y; a dgemv that formed 0 * y would now
    // return NaN.
    if (c.beta == 0.0) y.assign(lenY, kNaN);
    const int inc = 1;
    dgemv(&c.trans, &m, &n, &c.alpha, a.data(), &lda, x.data(), &inc, &c.beta, y.data(), &inc);
    for (int i = 0; i < lenY; ++i) EXPECT_NEAR(y[i], expected[i], 1e-13) << c.trans << " row " << i;
  }
}

TEST(MathShimDense, DgemmMatchesNaiveLoopsForAllTranspositionPairs) {
  const int m = 4, n = 3, k = 5;
  for (char ta : {'N', 'T'}) {
    for (char tb : {'N', 'T'}) {
      const bool tA = ta == 'T', tB = tb == 'T';
      // A is stored k x m when transposed, so its smallest leading dimension changes with the
      // flag. The extra 1, 2 and 1 rows give A, B and C padding of their own.
      const int lda = (tA ? k : m) + 1, ldb = (tB ? n : k) + 2, ldc = m + 1;
      std::vector<double> a = sequence(lda * (tA ? m : k), 0.3);
      std::vector<double> b = sequence(ldb * (tB ? k : n), -0.8);
      for (double beta : {0.0, -0.5}) {
        const double alpha = 1.25;
        std::vector<double> c = sequence(ldc * n, 1.1);
        // Starting from a copy of c leaves the expected padding equal to the original padding.
        std::vector<double> expected = c;
        for (int j = 0; j < n; ++j) {
          for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int l = 0; l < k; ++l) sum += op(a, lda, tA, i, l) * op(b, ldb, tB, l, j);
            expected[i + j * ldc] = alpha * sum + beta * c[i + j * ldc];
          }
        }
        // Only the m x n part becomes NaN; the padding row keeps its values for the comparison
        // below.
        if (beta == 0.0)
          for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) c[i + j * ldc] = kNaN;
        dgemm(&ta, &tb, &m, &n, &k, &alpha, a.data(), &lda, b.data(), &ldb, &beta, c.data(), &ldc);
        // Runs over all 15 stored entries, so a write into one of the 3 padding entries fails too.
        for (int idx = 0; idx < ldc * n; ++idx)
          EXPECT_NEAR(c[idx], expected[idx], 1e-13)
              << ta << tb << " beta " << beta << " at " << idx;
      }
    }
  }
}

TEST(MathShimDense, DscalAndDaxpbyFollowBlasStrides) {
  std::vector<double> x = {1.0, 2.0, 3.0, 4.0};
  const int two = 2, inc2 = 2;
  const double factor = -3.0;
  // Two entries at step 2 are indices 0 and 2; the values between and after them must stay.
  dscal(&two, &factor, x.data(), &inc2);
  EXPECT_EQ(x, (std::vector<double>{-3.0, 2.0, -9.0, 4.0}));

  // y = a*x + b*y; a negative increment walks x from its end
  const int n = 3, inc = 1, back = -1;
  std::vector<double> xs = {1.0, 2.0, 3.0}, y = {10.0, 20.0, 30.0};
  const double a = 2.0, b = 0.5;
  // x is taken as 3, 2, 1, giving 2 * 3 + 0.5 * 10 = 11, then 4 + 10 = 14 and 2 + 15 = 17.
  daxpby(&n, &a, xs.data(), &back, &b, y.data(), &inc);
  EXPECT_EQ(y, (std::vector<double>{11.0, 14.0, 17.0}));

  // zero factors leave their operand unread
  std::vector<double> nanX(3, kNaN), nanY(3, kNaN), ones = {1.0, 1.0, 1.0};
  const double zero = 0.0;
  daxpby(&n, &a, ones.data(), &inc, &zero, nanY.data(), &inc);
  EXPECT_EQ(nanY, (std::vector<double>{2.0, 2.0, 2.0}));
  daxpby(&n, &zero, nanX.data(), &inc, &b, ones.data(), &inc);
  EXPECT_EQ(ones, (std::vector<double>{0.5, 0.5, 0.5}));
  // x is still NaN, while y holds 2.0 from the first of these calls and must be overwritten with
  // zeros.
  daxpby(&n, &zero, nanX.data(), &inc, &zero, nanY.data(), &inc);
  EXPECT_EQ(nanY, (std::vector<double>{0.0, 0.0, 0.0}));

  // unit steps, both factors in use
  y = {10.0, 20.0, 30.0};
  // The same data with x walked forwards: 2 + 5, 4 + 10 and 6 + 15. This takes the unit-step loop,
  // where the call with the negative increment took the strided one.
  daxpby(&n, &a, xs.data(), &inc, &b, y.data(), &inc);
  EXPECT_EQ(y, (std::vector<double>{7.0, 14.0, 21.0}));
}

TEST(MathShimDense, DsyevGivesEigenpairsOfTridiagonalMatrix) {
  // tridiag(-1, 2, -1) of order n: lambda_k = 2 - 2 cos(k pi / (n + 1)), k = 1..n
  const int n = 4, lda = 5, lwork = 3 * n - 1;
  std::vector<double> a(lda * n, kNaN);  // strict lower triangle and padding are not read
  // Fills the diagonal and what lies above it, the triangle that uplo 'U' selects.
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) a[i + j * lda] = 0.0;
    a[j + j * lda] = 2.0;
    if (j > 0) a[(j - 1) + j * lda] = -1.0;
  }
  std::vector<double> w(n), work(lwork);
  // A value the routine does not return on success, so that the 0 below must have been written by
  // the call.
  int info = -99;
  const char jobz = 'V', uplo = 'U';
  dsyev(&jobz, &uplo, &n, a.data(), &lda, w.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  const double pi = std::acos(-1.0);
  for (int k = 0; k < n; ++k) {
    // For n = 4 these are about 0.382, 1.382, 2.618 and 3.618, already ascending as dsyev returns
    // them.
    EXPECT_NEAR(w[k], 2.0 - 2.0 * std::cos((k + 1) * pi / (n + 1)), 1e-13);
    // eigenvector entries are +-sqrt(2/(n+1)) sin(i (k+1) pi / (n+1))
    double sign = a[0 + k * lda] > 0.0 ? 1.0 : -1.0;
    // An eigenvector is fixed only up to its sign. The first sine is positive for each k here, so
    // the sign of the first computed entry decides for the whole column.
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(a[i + k * lda],
                  sign * std::sqrt(2.0 / (n + 1)) * std::sin((i + 1) * (k + 1) * pi / (n + 1)),
                  1e-12);
  }
}

TEST(MathShimDense, VectorSumAndDifferenceMayWriteIntoAnOperand) {
  std::vector<double> a = {1.0, 2.0, 3.0}, b = {0.5, -1.0, 4.0};
  std::vector<double> r(3);
  vdAdd(3, a.data(), b.data(), r.data());
  EXPECT_EQ(r, (std::vector<double>{1.5, 1.0, 7.0}));
  // The target is the second operand: 1 - 0.5, 2 + 1 and 3 - 4 need each old b entry before it is
  // replaced.
  vdSub(3, a.data(), b.data(), b.data());
  EXPECT_EQ(b, (std::vector<double>{0.5, 3.0, -1.0}));
}

TEST(MathShimDense, DomatcopyScalesAndTransposesWithLeadingDimensions) {
  const std::size_t rows = 2, cols = 3, lda = 4;
  // Each column holds two data rows and two NaN padding rows; reading with a wrong step would
  // carry a NaN into b.
  std::vector<double> a = {1, 2, kNaN, kNaN, 3, 4, kNaN, kNaN, 5, 6, kNaN, kNaN};
  std::vector<double> b(3 * 3, -7.0);
  mkl_domatcopy('C', 'T', rows, cols, 2.0, a.data(), lda, b.data(), 3);
  // B is 3 x 2 with ldb 3: rows (2, 4), (6, 8), (10, 12); its third column is untouched
  EXPECT_EQ(b, (std::vector<double>{2, 6, 10, 4, 8, 12, -7, -7, -7}));

  std::vector<double> n(2 * 3);
  mkl_domatcopy('C', 'N', rows, cols, -1.0, a.data(), lda, n.data(), 2);
  EXPECT_EQ(n, (std::vector<double>{-1, -2, -3, -4, -5, -6}));

  // alpha 0 does not read the source
  std::vector<double> nan(6, kNaN), zeros(6, 1.0);
  mkl_domatcopy('C', 'N', 2, 3, 0.0, nan.data(), 2, zeros.data(), 2);
  EXPECT_EQ(zeros, std::vector<double>(6, 0.0));

  // in-place transposition of a square matrix
  std::vector<double> s = {1, 2, 3, 4};
  // Source and target are the same array but the elements change places, so this call goes through
  // the temporary copy.
  mkl_domatcopy('C', 'T', 2, 2, 1.0, s.data(), 2, s.data(), 2);
  EXPECT_EQ(s, (std::vector<double>{1, 3, 2, 4}));
}

TEST(MathShimDense, DimatcopyScalesInPlaceInsideLeadingDimension) {
  std::vector<double> a = {1, 2, 99, 3, 4, 99};
  // The 99s are the padding row of the 3-row storage and must not be halved.
  mkl_dimatcopy('C', 'N', 2, 2, 0.5, a.data(), 3, 3);
  EXPECT_EQ(a, (std::vector<double>{0.5, 1, 99, 1.5, 2, 99}));
}

TEST(MathShimDense, DomataddMatchesNaiveLoopsAndAllowsAliasing) {
  const std::size_t n = 3, ld = 4;
  const std::vector<double> a0 = sequence(ld * n, 0.2), b0 = sequence(ld * n, -1.3);
  for (char ta : {'N', 'T'}) {
    for (char tb : {'N', 'T'}) {
      const bool tA = ta == 'T', tB = tb == 'T';
      auto expected = [&](std::size_t i, std::size_t j) {
        // op takes int indices, hence the conversions from size_t.
        const int l = static_cast<int>(ld), r = static_cast<int>(i), s = static_cast<int>(j);
        return 1.5 * op(a0, l, tA, r, s) - 0.25 * op(b0, l, tB, r, s);
      };
      // separate target
      std::vector<double> c(ld * n, 42.0);
      mkl_domatadd('C', ta, tb, n, n, 1.5, a0.data(), ld, -0.25, b0.data(), ld, c.data(), ld);
      // target is A, then target is B
      std::vector<double> aliasA = a0, aliasB = b0;
      // With 'N' the input lies exactly on the target and is summed in place; with 'T' the
      // elements move, which forces the temporary result. The next call does the same for B.
      mkl_domatadd('C', ta, tb, n, n, 1.5, aliasA.data(), ld, -0.25, b0.data(), ld, aliasA.data(),
                   ld);
      mkl_domatadd('C', ta, tb, n, n, 1.5, a0.data(), ld, -0.25, aliasB.data(), ld, aliasB.data(),
                   ld);
      for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
          EXPECT_NEAR(c[i + j * ld], expected(i, j), 1e-14) << ta << tb;
          EXPECT_NEAR(aliasA[i + j * ld], expected(i, j), 1e-14) << ta << tb << " C = A";
          EXPECT_NEAR(aliasB[i + j * ld], expected(i, j), 1e-14) << ta << tb << " C = B";
        }
        EXPECT_EQ(c[n + j * ld], 42.0);  // padding row untouched
      }
    }
  }
  // zero factors leave their operand unread
  std::vector<double> nan(4, kNaN), ones(4, 1.0), c(4);
  // A is NaN with factor 0, so only 2 * 1 may arrive in c; the next call swaps the roles.
  mkl_domatadd('C', 'N', 'T', 2, 2, 0.0, nan.data(), 2, 2.0, ones.data(), 2, c.data(), 2);
  EXPECT_EQ(c, std::vector<double>(4, 2.0));
  mkl_domatadd('C', 'T', 'N', 2, 2, 3.0, ones.data(), 2, 0.0, nan.data(), 2, c.data(), 2);
  EXPECT_EQ(c, std::vector<double>(4, 3.0));
}

TEST(MathShimDense, BlasRunsOnOneThreadUnlessTheEnvironmentAsksForMore) {
  // Calls the parser directly, so the environment of the test run plays no part. strtol skips the
  // blank in " 2", 1000 is cut to 256, and the 20-digit number overflows long and falls back to 1,
  // not to the upper limit.
  const struct {
    const char* value;
    int threads;
  } cases[] = {{nullptr, 1},
               {"", 1},
               {"4", 4},
               {"1", 1},
               {"0", 1},
               {"-2", 1},
               {"x", 1},
               {"3x", 1},
               {" 2", 2},
               {"1000", 256},
               {"99999999999999999999", 1}};
  // The message replaces a null value, which must not be streamed as a C string.
  for (const auto& c : cases)
    EXPECT_EQ(blasThreadsFor(c.value), c.threads) << (c.value ? c.value : "(not set)");
}

TEST(MathShimDense, BlasStartsNoThread) {
  // a product large enough for a threaded build to split it
  const MKL_INT n = 400;
  std::vector<double> a = sequence(n * n, 0.5), b = sequence(n * n, -0.25), c(n * n);
  const double one = 1.0, zero = 0.0;
  // Runs before the threads are counted, so that workers started by the product would be seen.
  dgemm("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n);
  EXPECT_EQ(blasThreads(), 1);
  // the process holds the test's own thread alone
  std::size_t threads = 0;
  // Linux lists one directory per live thread of the process here.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++threads;
  }
  EXPECT_EQ(threads, 1u);
}
