/*
 * Checks the mathshim sparse routines on one-based CSR3 arrays: conversion from coordinate and
 * dense form, products with a vector or a dense matrix, and the product of two sparse matrices.
 * Conversions, duplicates and overflow are compared with arrays worked out by hand, while the
 * other products take a matrix from randomCsr and compare with plain loops over its dense copy.
 * Many outputs start as NaN or -9, so that a forbidden read or write shows in the comparison. The
 * sparse product runs twice, first counting entries into ic, then filling arrays sized from that
 * count.
 */
#include "MathShimSparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// One-based CSR3 arrays with a dense column-major copy of the same matrix.
struct Csr {
  int rows = 0;
  int cols = 0;
  std::vector<double> a;
  std::vector<int> ja;
  // Holds rows + 1 one-based starts, so ia[rows] - 1 is the number of stored entries.
  std::vector<int> ia;
  std::vector<double> dense;  // rows x cols, column-major

  // Indices are zero-based here, unlike those in ja and ia. The column is widened before the
  // multiplication so that the offset is not computed in int.
  double at(int i, int j) const { return dense[i + static_cast<std::size_t>(j) * rows]; }
};

// A random rows x cols matrix with about `density` of its elements stored, built row by row
// with ascending columns.
Csr randomCsr(int rows, int cols, double density, unsigned seed) {
  // A fixed seed repeats the same matrix on each run with the same standard library. A value is
  // drawn only for a stored element, so changing the density also changes the values that follow.
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  Csr m;
  m.rows = rows;
  m.cols = cols;
  m.dense.assign(static_cast<std::size_t>(rows) * cols, 0.0);
  m.ia.push_back(1);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (coin(gen) >= density) continue;
      const double x = value(gen);
      m.a.push_back(x);
      m.ja.push_back(j + 1);
      m.dense[i + static_cast<std::size_t>(j) * rows] = x;
    }
    // The next row starts one past the entries so far: two entries in the first row give 1, 3, and
    // an empty second row repeats the 3.
    m.ia.push_back(static_cast<int>(m.a.size()) + 1);
  }
  return m;
}

// dense op(A) (rows x cols of the result)
std::vector<double> denseOp(const Csr& m, bool transposed, int& rows, int& cols) {
  // Both sizes are outputs, set before use, so the caller may pass them uninitialised.
  rows = transposed ? m.cols : m.rows;
  cols = transposed ? m.rows : m.cols;
  std::vector<double> out(static_cast<std::size_t>(rows) * cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      out[i + static_cast<std::size_t>(j) * rows] = transposed ? m.at(j, i) : m.at(i, j);
  return out;
}

// Since p is one-based, ja[p - 1] is entry p and ja[p] the one after it; stopping one short of the
// row's end avoids comparing across rows. The comparison is strict, so a column repeated within a
// row fails too.
void expectRowsSorted(int rows, const std::vector<int>& ia, const std::vector<int>& ja) {
  for (int i = 0; i < rows; ++i)
    for (int p = ia[i]; p < ia[i + 1] - 1; ++p) EXPECT_LT(ja[p - 1], ja[p]) << "row " << i;
}

TEST(MathShimSparse, CooToCsrSortsColumnsAndKeepsDuplicatesInInputOrder) {
  // 3 x 4, rows in any sequence, (2, 3) given twice
  const std::vector<int> row = {3, 1, 2, 1, 2, 2, 3};
  const std::vector<int> col = {1, 4, 3, 2, 1, 3, 4};
  const std::vector<double> val = {7.0, 2.0, 5.0, 1.0, 3.0, 6.0, 8.0};
  std::vector<double> a(7);
  std::vector<int> ja(7), ia(4);
  ASSERT_EQ(mathshim::mkl_dcsrcoo(3, 4, 7, val.data(), row.data(), col.data(), a.data(), ja.data(),
                                  ia.data()),
            0);
  // Row 2 arrives as columns 3, 1, 3 with values 5, 3, 6 and must leave as 1, 3, 3 with 3, 5, 6.
  // The two entries for column 3 stay separate, and 5 stays ahead of 6.
  EXPECT_EQ(ia, (std::vector<int>{1, 3, 6, 8}));
  EXPECT_EQ(ja, (std::vector<int>{2, 4, 1, 3, 3, 1, 4}));
  EXPECT_EQ(a, (std::vector<double>{1.0, 2.0, 3.0, 5.0, 6.0, 7.0, 8.0}));
}

TEST(MathShimSparse, CooToCsrRefusesIndicesOutsideTheMatrix) {
  struct Case {
    int row, col;
  };
  // Each case breaks one bound of the 2 x 3 matrix. The entry before it is valid, so the refusal
  // has to come from checking beyond the first entry.
  for (Case bad : {Case{0, 1}, Case{1, 0}, Case{-1, 1}, Case{3, 1}, Case{1, 4}}) {
    const std::vector<int> row = {1, bad.row};
    const std::vector<int> col = {1, bad.col};
    const std::vector<double> val = {1.0, 2.0};
    std::vector<double> a(2, -9.0);
    std::vector<int> ja(2, -9), ia(3, -9);
    EXPECT_EQ(mathshim::mkl_dcsrcoo(2, 3, 2, val.data(), row.data(), col.data(), a.data(),
                                    ja.data(), ia.data()),
              1)
        << bad.row << ", " << bad.col;
    // The -9 fill must survive, which requires the indices to be checked before ia or ja is
    // written.
    EXPECT_EQ(ia, (std::vector<int>(3, -9)));
    EXPECT_EQ(ja, (std::vector<int>(2, -9)));
  }
  std::vector<int> ia(3, -9);
  // Without entries the other arrays may be null, but ia must still be filled, with three equal
  // starts for two empty rows.
  EXPECT_EQ(mathshim::mkl_dcsrcoo(2, 3, 0, nullptr, nullptr, nullptr, nullptr, nullptr, ia.data()),
            0);
  EXPECT_EQ(ia, (std::vector<int>{1, 1, 1}));
}

TEST(MathShimSparse, DenseToCsrWithLeadingDimensionAndOverflow) {
  // 3 x 3 inside a column-major array with leading dimension 4 (row 3 is padding)
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each source line is one column. NaN compares unequal to zero, so a routine that took the
  // padding for data would store extra entries.
  const std::vector<double> d = {1.0, 0.0, 4.0, nan,  //
                                 0.0, 0.0, 5.0, nan,  //
                                 2.0, 3.0, 0.0, nan};
  std::vector<double> a(5);
  std::vector<int> ja(5), ia(4);
  ASSERT_EQ(mathshim::mkl_ddnscsr(3, 3, d.data(), 4, a.data(), ja.data(), ia.data(), 5), 0);
  EXPECT_EQ(ia, (std::vector<int>{1, 3, 4, 6}));
  EXPECT_EQ(ja, (std::vector<int>{1, 3, 3, 1, 2}));
  EXPECT_EQ(a, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}));

  // room for three entries: row 3 does not fit and is left empty
  std::vector<double> small(3);
  std::vector<int> jsmall(3, -9), ismall(4);
  // The result is the one-based row that did not fit. Rows 1 and 2 use up all three places, and
  // the final start repeats 4 to mark row 3 as empty.
  EXPECT_EQ(mathshim::mkl_ddnscsr(3, 3, d.data(), 4, small.data(), jsmall.data(), ismall.data(), 3),
            3);
  EXPECT_EQ(ismall, (std::vector<int>{1, 3, 4, 4}));
  EXPECT_EQ(jsmall, (std::vector<int>{1, 3, 3}));
}

TEST(MathShimSparse, MatrixVectorAgainstDense) {
  const Csr m = randomCsr(7, 5, 0.4, 11);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (bool transposed : {false, true}) {
    const int xLen = transposed ? m.rows : m.cols;
    const int yLen = transposed ? m.cols : m.rows;
    std::vector<double> x(xLen), y0(yLen);
    for (int i = 0; i < xLen; ++i) x[i] = 0.5 + i;
    for (int i = 0; i < yLen; ++i) y0[i] = 1.0 - i;
    for (double beta : {0.0, -0.5}) {
      // Zero times NaN is NaN, so the beta 0 case passes only if y is overwritten without being
      // read. The reference can still use y0, whose term is then zero.
      std::vector<double> y = beta == 0.0 ? std::vector<double>(yLen, nan) : y0;
      // Row starts and row ends are separate arguments. In CSR3 a row ends where the next one
      // starts, so the same array shifted by one supplies the ends.
      mathshim::mkl_dcsrmv(transposed ? 'T' : 'N', m.rows, m.cols, 2.0, m.a.data(), m.ja.data(),
                           m.ia.data(), m.ia.data() + 1, x.data(), beta, y.data());
      for (int i = 0; i < yLen; ++i) {
        double ref = beta * y0[i];
        for (int j = 0; j < xLen; ++j) ref += 2.0 * (transposed ? m.at(j, i) : m.at(i, j)) * x[j];
        EXPECT_NEAR(y[i], ref, 1e-12) << transposed << " " << beta << " " << i;
      }
    }
  }
  // square form
  const Csr s = randomCsr(6, 6, 0.5, 12);
  std::vector<double> x = {1, -2, 3, -4, 5, -6}, y(6, nan);
  // This form takes ia before ja and has no factors; y starts as NaN and must be replaced
  // entirely.
  mathshim::mkl_dcsrgemv('T', 6, s.a.data(), s.ia.data(), s.ja.data(), x.data(), y.data());
  for (int i = 0; i < 6; ++i) {
    double ref = 0.0;
    for (int j = 0; j < 6; ++j) ref += s.at(j, i) * x[j];
    EXPECT_NEAR(y[i], ref, 1e-12);
  }
}

TEST(MathShimSparse, SparseTimesDenseAgainstDense) {
  const Csr m = randomCsr(6, 4, 0.5, 21);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int n = 3;
  for (bool transposed : {false, true}) {
    const int bRows = transposed ? m.rows : m.cols;
    const int cRows = transposed ? m.cols : m.rows;
    // Leading dimensions larger than the row counts leave padding under each column. In B it is
    // NaN, which would spoil any sum that strayed into it.
    const int ldb = bRows + 2, ldc = cRows + 1;
    std::vector<double> b(static_cast<std::size_t>(ldb) * n, nan);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < bRows; ++i) b[i + j * ldb] = std::sin(1.0 + i + 3.0 * j);
    for (double beta : {0.0, 0.25}) {
      std::vector<double> c(static_cast<std::size_t>(ldc) * n, beta == 0.0 ? nan : 1.5);
      // The sizes describe A as stored, even for 'T'; the column count n of B and C stands between
      // them.
      mathshim::mkl_dcsrmm(transposed ? 'T' : 'N', m.rows, n, m.cols, -1.0, m.a.data(), m.ja.data(),
                           m.ia.data(), m.ia.data() + 1, b.data(), ldb, beta, c.data(), ldc);
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < cRows; ++i) {
          double ref = beta * 1.5;
          for (int l = 0; l < bRows; ++l)
            ref -= (transposed ? m.at(l, i) : m.at(i, l)) * b[l + j * ldb];
          EXPECT_NEAR(c[i + j * ldc], ref, 1e-12) << transposed << " " << beta;
        }
        // the padding row of C stays untouched
        if (beta == 0.0) {
          EXPECT_TRUE(std::isnan(c[cRows + j * ldc]));
        }
      }
    }
  }
}

TEST(MathShimSparse, SparseTimesSparseInTwoPhasesGivesSortedRows) {
  const Csr a = randomCsr(9, 7, 0.35, 31);
  for (bool transposed : {false, true}) {
    // B needs as many rows as op(A) has columns, which is the row count of A when it is
    // transposed.
    const Csr b = randomCsr(transposed ? a.rows : a.cols, 8, 0.35, 32);
    const int rows = transposed ? a.cols : a.rows;
    std::vector<int> ic(rows + 1);
    // Request 1 only fills ic, so the value and column arrays may be null and the capacity zero.
    ASSERT_EQ(mathshim::mkl_dcsrmultcsr(transposed ? 'T' : 'N', 1, a.rows, a.cols, b.cols,
                                        a.a.data(), a.ja.data(), a.ia.data(), b.a.data(),
                                        b.ja.data(), b.ia.data(), nullptr, nullptr, ic.data(), 0),
              0);
    const int nnz = ic[rows] - 1;
    std::vector<double> c(nnz);
    std::vector<int> jc(nnz);
    ASSERT_EQ(
        mathshim::mkl_dcsrmultcsr(transposed ? 'T' : 'N', 2, a.rows, a.cols, b.cols, a.a.data(),
                                  a.ja.data(), a.ia.data(), b.a.data(), b.ja.data(), b.ia.data(),
                                  c.data(), jc.data(), ic.data(), nnz),
        0);
    expectRowsSorted(rows, ic, jc);

    int opRows, opCols;
    const std::vector<double> opA = denseOp(a, transposed, opRows, opCols);
    std::vector<double> product(static_cast<std::size_t>(rows) * b.cols, 0.0);
    // Plain assignment is enough here because the strictly ascending columns checked above leave
    // one entry per position.
    for (int i = 0; i < rows; ++i)
      for (int p = ic[i] - 1; p < ic[i + 1] - 1; ++p)
        product[i + static_cast<std::size_t>(jc[p] - 1) * rows] = c[p];
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < b.cols; ++j) {
        double ref = 0.0;
        for (int l = 0; l < opCols; ++l) ref += opA[i + l * opRows] * b.at(l, j);
        EXPECT_NEAR(product[i + j * rows], ref, 1e-12) << transposed << " " << i << " " << j;
      }
    }
  }
}

TEST(MathShimSparse, SparseProductSumsDuplicatesAndStopsAtNzmax) {
  // A = [[1, 2], [0, 3]] with (1, 1) stored as 0.5 + 0.5; B = [[1, 1], [1, -1]]
  const std::vector<double> a = {0.5, 0.5, 2.0, 3.0};
  const std::vector<int> ja = {1, 1, 2, 2}, ia = {1, 4, 5};
  const std::vector<double> b = {1.0, 1.0, 1.0, -1.0};
  const std::vector<int> jb = {1, 2, 1, 2}, ib = {1, 3, 5};
  std::vector<int> ic(3);
  ASSERT_EQ(mathshim::mkl_dcsrmultcsr('N', 1, 2, 2, 2, a.data(), ja.data(), ia.data(), b.data(),
                                      jb.data(), ib.data(), nullptr, nullptr, ic.data(), 0),
            0);
  // The first row gathers six partial products from three stored entries of A, yet they fall on
  // two columns, so the count must be 2 and not 6.
  EXPECT_EQ(ic, (std::vector<int>{1, 3, 5}));
  std::vector<double> c(4);
  std::vector<int> jc(4);
  ASSERT_EQ(mathshim::mkl_dcsrmultcsr('N', 2, 2, 2, 2, a.data(), ja.data(), ia.data(), b.data(),
                                      jb.data(), ib.data(), c.data(), jc.data(), ic.data(), 4),
            0);
  EXPECT_EQ(jc, (std::vector<int>{1, 2, 1, 2}));
  // The duplicates add up: 0.5 + 0.5 + 2 gives 3, and 0.5 + 0.5 - 2 gives -1.
  EXPECT_EQ(c, (std::vector<double>{3.0, -1.0, 3.0, -3.0}));

  // room for three entries: the second row does not fit
  std::vector<double> small(3, 0.0);
  std::vector<int> jsmall(3, 0);
  EXPECT_EQ(
      mathshim::mkl_dcsrmultcsr('N', 2, 2, 2, 2, a.data(), ja.data(), ia.data(), b.data(),
                                jb.data(), ib.data(), small.data(), jsmall.data(), ic.data(), 3),
      2);
  // One place is still free, but the second row needs two, so none of it is stored and the last 0
  // remains.
  EXPECT_EQ(jsmall, (std::vector<int>{1, 2, 0}));
  // Request 0 is answered with -1 even though the arrays and the capacity would suffice.
  EXPECT_EQ(mathshim::mkl_dcsrmultcsr('N', 0, 2, 2, 2, a.data(), ja.data(), ia.data(), b.data(),
                                      jb.data(), ib.data(), c.data(), jc.data(), ic.data(), 4),
            -1);
}

}  // namespace
