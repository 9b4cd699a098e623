/*
 * Exercises a sparse matrix whose rowStart and columnIndex arrays count from one, while getValue
 * and setValue count rows and columns from zero. The tests build it from triplets, dense matrices
 * and files, then use it in products and in a linear solve. Random cases keep a dense twin of the
 * triplets, so a product can be compared with plain sums. A refused construction shows in
 * errorCode and leaves an empty pattern that can still be read. The products return nothing, so a
 * refusal there shows in an unchanged target, while the solver returns a bool.
 */
#include "MBM_SparseMat_CSR3.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GDSubM_of_SDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"

namespace {

// Compares unequal even to itself, so the tests ask std::isnan or expect 0.0 in its place.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Copies numRows + 1 entries, the last being nnz + 1 because positions count from one. Rows with
// 3, 1 and 2 entries give 1, 4, 5, 7.
std::vector<int> rowStarts(const MBM_SparseMat_CSR3& a) {
  return std::vector<int>(a.rowStart, a.rowStart + a.numRows + 1);
}

std::vector<int> columns(const MBM_SparseMat_CSR3& a) {
  return std::vector<int>(a.columnIndex, a.columnIndex + a.nnz);
}

// The ASSERT leaves just this helper when rowStart is null, and the calling test goes on. With all
// row starts at 1, a loop from rowStart[i] to rowStart[i + 1] - 1 runs zero times for each row.
void expectEmptyPattern(const MBM_SparseMat_CSR3& a) {
  EXPECT_EQ(a.nnz, 0u);
  ASSERT_NE(a.rowStart, nullptr);
  EXPECT_EQ(rowStarts(a), std::vector<int>(a.numRows + 1, 1));
  EXPECT_EQ(a.columnIndex, nullptr);
  EXPECT_EQ(a.values, nullptr);
}

void expectRowsSorted(const MBM_SparseMat_CSR3& a) {
  // p is a one-based position, so columnIndex[p - 1] is the entry itself and columnIndex[p] its
  // successor in the row. For row starts 1 and 4, p takes 1 and 2. The strict comparison also
  // rules out a column stored twice.
  for (unsigned i = 0; i < a.numRows; ++i)
    for (int p = a.rowStart[i]; p < a.rowStart[i + 1] - 1; ++p)
      EXPECT_LT(a.columnIndex[p - 1], a.columnIndex[p]) << "row " << i;
}

// Random triplets of a rows x cols matrix (no duplicates, any order) and the dense matrix.
struct Triplets {
  std::vector<double> values;
  std::vector<int> rows;
  std::vector<int> cols;
  // Indexed [row][column] from zero, unlike rows and cols, which count from one.
  std::vector<std::vector<double>> dense;
};

// Each cell is drawn by its own coin, so density is the expected share of entries and not an exact
// count. The seed fixes the sequence, which makes a failure repeatable.
Triplets randomTriplets(unsigned rows, unsigned cols, double density, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> value(-2.0, 2.0), coin(0.0, 1.0);
  Triplets t;
  t.dense.assign(rows, std::vector<double>(cols, 0.0));
  // columns outer, so the triplets do not come row by row
  for (unsigned j = cols; j-- > 0;) {
    for (unsigned i = 0; i < rows; ++i) {
      // The coin lies in [0, 1), so density 0 keeps no cell and density 1 keeps every cell.
      if (coin(gen) >= density) continue;
      t.dense[i][j] = value(gen);
      t.values.push_back(t.dense[i][j]);
      t.rows.push_back(static_cast<int>(i) + 1);
      t.cols.push_back(static_cast<int>(j) + 1);
    }
  }
  return t;
}

// A file in the temp directory, removed again at the end of the scope.
struct TempFile {
  std::string path;
  TempFile(const std::string& name, const std::string& content)
      : path((std::filesystem::temp_directory_path() /
              ("tv_sparse_" + std::to_string(getpid()) + "_" + name))
                 .string()) {
    // The unnamed stream is closed at the end of this statement, so the content is written before
    // a test opens the path. Binary mode keeps the \r\n line ends as given.
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempFile() { std::remove(path.c_str()); }
};

TEST(MBM_SparseMat_CSR3, FromTripletsSortsRowsAndKeepsThePatternFixed) {
  // 3 x 4, rows in any sequence, (1, 2) given twice
  MBM_SparseMat_CSR3 a(3, 4, {5.0, 1.0, 7.0, 2.0, 3.0, 4.0}, {3, 1, 3, 1, 1, 2},
                       {4, 2, 1, 1, 2, 3});
  EXPECT_EQ(a.errorCode, 0);
  EXPECT_EQ(a.getClassName(), "MBM_SparseMat_CSR3");
  EXPECT_TRUE(a.isSparse());
  EXPECT_FALSE(a.isSubMatrix() || a.isSymmetric() || a.isSkewSymmetric() || a.isDiagonal() ||
               a.isOffDiagonalBlockOfSymmetric());
  EXPECT_EQ(a.nnz, 6u);
  // Row 1 holds three entries, row 2 one and row 3 two: 1, 1 + 3 = 4, 4 + 1 = 5, 5 + 2 = 7.
  EXPECT_EQ(rowStarts(a), (std::vector<int>{1, 4, 5, 7}));
  // The repeated (1, 2) stays as two entries with the same column instead of being summed, hence
  // nnz is 6 and not 5.
  EXPECT_EQ(columns(a), (std::vector<int>{1, 2, 2, 3, 1, 4}));
  EXPECT_EQ(a.getValue(0, 0), 2.0);
  EXPECT_EQ(a.getValue(2, 3), 5.0);
  EXPECT_EQ(a.getValue(1, 2), 4.0);

  // absent entries, also outside the matrix, read 0.0 and are not added
  EXPECT_EQ(a.getValue(1, 0), 0.0);
  EXPECT_EQ(a.getValue(3, 0), 0.0);
  EXPECT_EQ(a.getValue(0, 4), 0.0);
  // The first two cells lie inside the matrix but not in its pattern, the third lies outside. All
  // are refused alike, because setValue changes stored entries and does not insert new ones.
  EXPECT_FALSE(a.setValue(1, 0, 9.0));
  EXPECT_FALSE(a.setValue(0, 3, 9.0));
  EXPECT_FALSE(a.setValue(5, 5, 9.0));
  EXPECT_EQ(a.nnz, 6u);
  EXPECT_TRUE(a.setValue(2, 0, -7.0));
  EXPECT_EQ(a.getValue(2, 0), -7.0);
  // Row 3 starts at one-based position 5, which is values[4].
  EXPECT_EQ(a.values[4], -7.0);
}

TEST(MBM_SparseMat_CSR3, FromEmptyTripletsHasRowStartsOfOne) {
  const MBM_SparseMat_CSR3 a(4, 2, {}, {}, {});
  EXPECT_EQ(a.errorCode, 0);
  expectEmptyPattern(a);
  EXPECT_EQ(a.getValue(0, 0), 0.0);
}

TEST(MBM_SparseMat_CSR3, InvalidTripletsGiveCode22AndAnEmptyPattern) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::vector<int> rows, cols;
  };
  // The matrix is 3 x 2, so row 4 and column 3 are the first indices above the range, and 0 is the
  // first below it. One bad triplet is enough to discard the good one beside it.
  const std::vector<Case> cases = {
      {"row 0", {1.0, 2.0}, {1, 0}, {1, 1}}, {"column 0", {1.0, 2.0}, {1, 1}, {1, 0}},
      {"negative row", {1.0}, {-1}, {1}},    {"row above", {1.0}, {4}, {1}},
      {"column above", {1.0}, {1}, {3}},     {"lengths differ", {1.0, 2.0}, {1}, {1}},
  };
  for (const Case& c : cases) {
    const MBM_SparseMat_CSR3 a(3, 2, c.values, c.rows, c.cols);
    EXPECT_EQ(a.errorCode, 22) << c.what;
    EXPECT_EQ(a.getErrorString(), "Sparse matrix input holds an invalid count or index") << c.what;
    // The requested shape survives the refusal, so rowStart still has four entries.
    EXPECT_EQ(a.numRows, 3u);
    expectEmptyPattern(a);
  }
}

TEST(MBM_SparseMat_CSR3, FromDenseDropsSmallEntriesAndClearsThemInTheSource) {
  // column-major 2 x 3: (0,0) 0.05, (1,0) -0.1, (0,1) 0.1000001, (1,1) 2, (0,2) NaN, (1,2) -0.3
  MBM_GeneralDenseMatrix d(2, 3, 0.0);
  d.setValue(0, 0, 0.05);
  d.setValue(1, 0, -0.1);
  d.setValue(0, 1, 0.1000001);
  d.setValue(1, 1, 2.0);
  d.setValue(0, 2, nan);
  d.setValue(1, 2, -0.3);
  // The constructor writes to its source: entries it drops become 0.0 in d. A magnitude of exactly
  // 0.1 still counts as small, 0.1000001 is kept, and NaN is dropped too. A caller who needs the
  // full matrix later has to copy it first.
  const MBM_SparseMat_CSR3 a(d);
  EXPECT_EQ(a.errorCode, 0);
  EXPECT_EQ(a.nnz, 3u);
  // Row 1 keeps just 0.1000001, row 2 keeps 2.0 and -0.3, giving 1, 1 + 1 = 2, 2 + 2 = 4.
  EXPECT_EQ(rowStarts(a), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(columns(a), (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(std::vector<double>(a.values, a.values + 3),
            (std::vector<double>{0.1000001, 2.0, -0.3}));
  EXPECT_EQ(d.getValue(0, 0), 0.0);
  EXPECT_EQ(d.getValue(1, 0), 0.0);
  EXPECT_EQ(d.getValue(0, 2), 0.0);
  EXPECT_EQ(d.getValue(1, 2), -0.3);
}

TEST(MBM_SparseMat_CSR3, FromDenseWindowUsesItsLeadingDimension) {
  // base (i, j) = 10 i + j + 1; the window is base rows 1..2, columns 2..3
  MBM_GeneralDenseMatrix base(4, 4);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) base.setValue(i, j, 10.0 * i + j + 1.0);
  // Window (0, 0) is base (1, 2) = 13 and window (1, 1) is base (2, 3) = 24; both are overwritten
  // below. Neighbouring columns are four values apart as in the base, not two as the window's own
  // row count would suggest.
  MBM_GDSubM_of_GDM window(2, 2, 1, 2, base);
  // A zero falls out of the pattern, which leaves one entry in the first row and two in the
  // second.
  window.setValue(0, 0, 0.0);
  window.setValue(1, 1, 3.0);
  const MBM_SparseMat_CSR3 a(window);
  EXPECT_EQ(a.nnz, 3u);
  EXPECT_EQ(rowStarts(a), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(a.getValue(0, 1), 14.0);
  EXPECT_EQ(a.getValue(1, 0), 23.0);
  EXPECT_EQ(a.getValue(1, 1), 3.0);
  EXPECT_EQ(base.getValue(1, 1), 12.0);
}

TEST(MBM_SparseMat_CSR3, FromFile) {
  // counts as decimals, tabs, CRLF line ends; triplets in any order
  const TempFile file("good.txt", "3.0\t3 2\r\n3 1 5.0\r\n1 2 -1.5e0\r\n");
  const MBM_SparseMat_CSR3 a(file.path);
  EXPECT_EQ(a.errorCode, 0);
  EXPECT_EQ(a.numRows, 3u);
  EXPECT_EQ(a.numCols, 3u);
  // Row 2 has no triplet, so its start is repeated as the start of row 3.
  EXPECT_EQ(rowStarts(a), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(columns(a), (std::vector<int>{2, 1}));
  EXPECT_EQ(a.getValue(2, 0), 5.0);
  EXPECT_EQ(a.getValue(0, 1), -1.5);

  // a backslash separates directories as well
  std::string windowsPath = file.path;
  // Just the last separator is replaced, as in /tmp\name. Where a backslash is an ordinary
  // character in file names, the file is found only if the constructor translates it.
  windowsPath[windowsPath.rfind('/')] = '\\';
  EXPECT_EQ(MBM_SparseMat_CSR3(windowsPath).nnz, 2u);

  const TempFile emptyFile("empty.txt", "4 2 0\n");
  // A count of zero entries is valid input, and no triplet has to follow the header.
  const MBM_SparseMat_CSR3 empty(emptyFile.path);
  EXPECT_EQ(empty.errorCode, 0);
  EXPECT_EQ(empty.numRows, 4u);
  expectEmptyPattern(empty);
}

TEST(MBM_SparseMat_CSR3, MissingFileGivesCode2AndAnEmpty1x1) {
  const MBM_SparseMat_CSR3 a("/nonexistent/dir/sparse.txt");
  EXPECT_EQ(a.errorCode, 2);
  EXPECT_EQ(a.getErrorString(), "Matrix reading from file: could not open file");
  // Without a header there is no shape to take over, so the matrix falls back to 1 x 1 with the
  // row starts 1, 1.
  EXPECT_EQ(a.numRows, 1u);
  EXPECT_EQ(a.numCols, 1u);
  expectEmptyPattern(a);
  EXPECT_EQ(a.getValue(0, 0), 0.0);
}

TEST(MBM_SparseMat_CSR3, InvalidFileContentGivesCode22) {
  struct Case {
    const char* what;
    const char* content;
    unsigned rows;  // 1 when refused at the counts, else the header's rows with no entries
  };
  // The expected rows tell at which stage the input was refused. Five entries for a 2 x 2 matrix
  // fail at the counts, since 5 > 2 * 2, although five triplets follow. An index of 4 in a 3 x 3
  // matrix fails later, when the shape is already set.
  const std::vector<Case> cases = {
      {"no numbers", "", 1},
      {"text", "abc def ghi\n", 1},
      {"rows 0", "0 3 1\n1 1 1.0\n", 1},
      {"rows negative", "-1 3 1\n1 1 1.0\n", 1},
      {"rows absurd", "100000000 3 1\n1 1 1.0\n", 1},
      {"cols beyond a long", "3 1e300 1\n1 1 1.0\n", 1},
      {"nnz NaN", "3 3 nan\n1 1 1.0\n", 1},
      {"nnz negative", "3 3 -2\n1 1 1.0\n", 1},
      {"nnz above rows*cols", "2 2 5\n1 1 1\n1 2 1\n2 1 1\n2 2 1\n1 1 1\n", 1},
      {"nnz beyond the file", "3 3 1000000000\n1 1 1.0\n", 1},
      {"row index 0", "3 3 2\n0 1 1.0\n1 1 2.0\n", 3},
      {"column index negative", "3 3 2\n1 -1 1.0\n1 1 2.0\n", 3},
      {"row index above", "3 3 2\n4 1 1.0\n1 1 2.0\n", 3},
      {"column index above", "3 3 2\n1 4 1.0\n1 1 2.0\n", 3},
      {"value not a number", "3 3 2\n1 1 1.0\n2 2 x\n", 3},
      {"triplet cut short", "3 3 2\n1 1 1.0\n2 2         \n", 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own file, which is removed at the end of its pass through
    // the loop.
    const TempFile file("bad" + std::to_string(n++) + ".txt", c.content);
    const MBM_SparseMat_CSR3 a(file.path);
    EXPECT_EQ(a.errorCode, 22) << c.what;
    EXPECT_EQ(a.getErrorString(), "Sparse matrix input holds an invalid count or index") << c.what;
    EXPECT_EQ(a.numRows, c.rows) << c.what;
    expectEmptyPattern(a);
  }
}

// C = op(A) B against dense sums, C a window of a larger matrix prefilled with NaN
TEST(MBM_SparseMat_CSR3, TimesDenseAgainstDenseReference) {
  const Triplets t = randomTriplets(5, 4, 0.5, 3);
  const MBM_SparseMat_CSR3 a(5, 4, t.values, t.rows, t.cols);
  for (bool transposed : {false, true}) {
    // A is 5 x 4, so B needs 4 rows for A B and 5 rows for A^T B, and the result has 5 or 4 rows.
    const unsigned inner = transposed ? 5 : 4;
    const unsigned outer = transposed ? 4 : 5;
    MBM_GeneralDenseMatrix b(inner, 3);
    for (unsigned i = 0; i < inner; ++i)
      for (unsigned j = 0; j < 3; ++j) b.setValue(i, j, std::cos(1.0 + i + 2.0 * j));
    // The window covers rows 1 to outer and columns 1 to 3, which leaves a border of NaN above,
    // below and to the left. NaN inside the window proves that the product overwrites its target,
    // since adding to NaN would stay NaN.
    MBM_GeneralDenseMatrix cBase(outer + 2, 4, nan);
    MBM_GDSubM_of_GDM c(outer, 3, 1, 1, cBase);
    a.multiplyDenseMatrix(b, c, transposed);
    for (unsigned i = 0; i < outer; ++i) {
      for (unsigned j = 0; j < 3; ++j) {
        double ref = 0.0;
        for (unsigned l = 0; l < inner; ++l)
          ref += (transposed ? t.dense[l][i] : t.dense[i][l]) * b.getValue(l, j);
        EXPECT_NEAR(c.getValue(i, j), ref, 1e-13) << transposed << " " << i << " " << j;
      }
    }
    // These cells lie directly above and below the window's first column, where a wrong offset or
    // one row too many would write.
    EXPECT_TRUE(std::isnan(cBase.getValue(0, 1)));
    EXPECT_TRUE(std::isnan(cBase.getValue(outer + 1, 1)));

    // a target of the wrong shape is left alone
    MBM_GeneralDenseMatrix wrong(outer + 1, 3, 7.0);
    a.multiplyDenseMatrix(b, wrong, transposed);
    EXPECT_EQ(wrong.getValue(0, 0), 7.0);
  }
}

TEST(MBM_SparseMat_CSR3, TimesDenseMirrorsAnOffDiagonalBlockOfASymmetricTarget) {
  const MBM_SparseMat_CSR3 a(2, 2, {2.0, 3.0}, {1, 2}, {1, 2});
  MBM_GeneralDenseMatrix b(2, 2, 1.0);
  MBM_SymmetricDenseMatrix s(4, 0.0);
  // The block covers rows 0 to 1 and columns 2 to 3 of s. The product is [[2, 2], [3, 3]], so
  // block (1, 1) is s (1, 3) = 3, and block (0, 0) = 2 has to be readable at s (2, 0) as well.
  MBM_GDSubM_of_SDM block(2, 2, 0, 2, s);
  a.multiplyDenseMatrix(b, block, false);
  EXPECT_EQ(s.getValue(1, 3), 3.0);
  EXPECT_EQ(s.getValue(3, 1), 3.0);
  EXPECT_EQ(s.getValue(2, 0), 2.0);
}

TEST(MBM_SparseMat_CSR3, TimesSparseAgainstDenseReferenceWithSortedRows) {
  const Triplets ta = randomTriplets(6, 5, 0.4, 5);
  const MBM_SparseMat_CSR3 a(6, 5, ta.values, ta.rows, ta.cols);
  for (bool transposed : {false, true}) {
    const unsigned inner = transposed ? 6 : 5;
    const unsigned outer = transposed ? 5 : 6;
    const Triplets tb = randomTriplets(inner, 7, 0.4, 6);
    const MBM_SparseMat_CSR3 b(inner, 7, tb.values, tb.rows, tb.cols);
    // The target starts without entries, so the product has to supply the pattern as well as the
    // values.
    MBM_SparseMat_CSR3 c(outer, 7, {}, {}, {});
    a.multiplySparseMatrix(b, c, transposed);
    EXPECT_EQ(c.numRows, outer);
    // The last row start has to agree with nnz before the checks below walk the arrays through it.
    ASSERT_EQ(c.rowStart[outer], static_cast<int>(c.nnz) + 1);
    expectRowsSorted(c);
    for (unsigned i = 0; i < outer; ++i) {
      for (unsigned j = 0; j < 7; ++j) {
        double ref = 0.0;
        for (unsigned l = 0; l < inner; ++l)
          ref += (transposed ? ta.dense[l][i] : ta.dense[i][l]) * tb.dense[l][j];
        // Cells without a stored entry read 0.0, so this also catches an entry missing from the
        // pattern.
        EXPECT_NEAR(c.getValue(i, j), ref, 1e-13) << transposed << " " << i << " " << j;
      }
    }
  }
}

TEST(MBM_SparseMat_CSR3, TimesSparseIntoItselfAndRefusesWrongShapes) {
  const Triplets t = randomTriplets(4, 4, 0.5, 8);
  MBM_SparseMat_CSR3 a(4, 4, t.values, t.rows, t.cols);
  // The target is also both factors, so the old entries must stay readable until the product is
  // complete. The reference uses t.dense, which the call does not touch.
  a.multiplySparseMatrix(a, a, false);
  for (unsigned i = 0; i < 4; ++i) {
    for (unsigned j = 0; j < 4; ++j) {
      double ref = 0.0;
      for (unsigned l = 0; l < 4; ++l) ref += t.dense[i][l] * t.dense[l][j];
      EXPECT_NEAR(a.getValue(i, j), ref, 1e-13);
    }
  }

  const MBM_SparseMat_CSR3 b(3, 4, {1.0}, {1}, {1});
  // The target has the 4 x 4 shape the product would have, so the inner dimensions are the one
  // reason to refuse it.
  MBM_SparseMat_CSR3 c(4, 4, {5.0}, {2}, {2});
  a.multiplySparseMatrix(b, c, false);  // inner dimensions 4 and 3
  EXPECT_EQ(c.nnz, 1u);
  EXPECT_EQ(c.getValue(1, 1), 5.0);
}

TEST(MBM_SparseMat_CSR3, TimesDenseVectorOverwritesExactlyTheRows) {
  // Square, wide and tall: a mix-up of row and column counts would go unnoticed with the square
  // shape alone.
  const struct {
    unsigned rows;
    unsigned cols;
  } shapes[] = {{5, 5}, {2, 3}, {4, 2}};
  unsigned seed = 20;
  for (const auto& shape : shapes) {
    const Triplets t = randomTriplets(shape.rows, shape.cols, 0.6, ++seed);
    const MBM_SparseMat_CSR3 a(shape.rows, shape.cols, t.values, t.rows, t.cols);
    MBM_DenseStandAloneVector x(shape.cols);
    for (unsigned j = 0; j < shape.cols; ++j) x.data[j] = 1.0 + 0.5 * j;
    // one entry more than the rows: it must stay, the others are overwritten
    MBM_DenseStandAloneVector y(shape.rows + 1, 7.0);
    a.multiplyDenseVector(&x, &y);
    for (unsigned i = 0; i < shape.rows; ++i) {
      double ref = 0.0;
      for (unsigned j = 0; j < shape.cols; ++j) ref += t.dense[i][j] * x.data[j];
      EXPECT_NEAR(y.data[i], ref, 1e-14) << shape.rows << "x" << shape.cols << " row " << i;
    }
    EXPECT_EQ(y.data[shape.rows], 7.0) << shape.rows << "x" << shape.cols;
  }
}

// [[M, C^T], [C, 0]] (x, l) = (f, g) with M = diag(2, 3), C = (1, 1), f = (4, 6), g = 1:
// l = (C M^-1 f - g) / (C M^-1 C^T) = 3 / (5/6) = 3.6, x = M^-1 (f - C^T l) = (0.2, 0.8)
TEST(MBM_SparseMat_CSR3, SolveLinearSystemOfASaddlePointMatrix) {
  // The rows are (2, 0, 1), (0, 3, 1) and (1, 1, 0). The zero at (3, 3) is not stored, so the
  // solver has to cope with a diagonal entry missing from the pattern.
  const MBM_SparseMat_CSR3 a(3, 3, {2, 1, 3, 1, 1, 1}, {1, 1, 2, 2, 3, 3}, {1, 3, 2, 3, 1, 2});
  // A const matrix still lets a method write through its array pointers, so the contents are
  // compared with copies taken before the solve.
  const std::vector<double> valuesBefore(a.values, a.values + a.nnz);
  const std::vector<int> rowsBefore = rowStarts(a);
  const std::vector<int> columnsBefore = columns(a);
  MBM_DenseStandAloneVector b(3);
  b.data[0] = 4.0, b.data[1] = 6.0, b.data[2] = 1.0;
  MBM_DenseStandAloneVector x(3, 0.0);
  ASSERT_TRUE(a.solveLinearSystem(&x, &b, "GENERAL"));
  EXPECT_NEAR(x.data[0], 0.2, 1e-14);
  EXPECT_NEAR(x.data[1], 0.8, 1e-14);
  EXPECT_NEAR(x.data[2], 3.6, 1e-14);
  EXPECT_EQ(std::vector<double>(b.data, b.data + 3), (std::vector<double>{4.0, 6.0, 1.0}));
  EXPECT_EQ(std::vector<double>(a.values, a.values + a.nnz), valuesBefore);
  EXPECT_EQ(rowStarts(a), rowsBefore);
  EXPECT_EQ(columns(a), columnsBefore);

  // nothing is carried over from one call to the next
  MBM_DenseStandAloneVector again(4, 0.0);
  // A solution vector longer than the three rows is accepted. The comparison with x is exact, as
  // equal input has to give equal results bit for bit.
  ASSERT_TRUE(a.solveLinearSystem(&again, &b, "GENERAL"));
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(again.data[i], x.data[i]);
}

TEST(MBM_SparseMat_CSR3, SolveLinearSystemFailures) {
  // a singular matrix stops at the factorisation with the zero-pivot code, one message
  const MBM_SparseMat_CSR3 singular(2, 2, {1, 2, 2, 4}, {1, 1, 2, 2}, {1, 2, 1, 2});
  MBM_DenseStandAloneVector b(2, 1.0);
  MBM_DenseStandAloneVector x(2, 5.0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(singular.solveLinearSystem(&x, &b, "GENERAL"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nERROR during numerical factorization (phase 22): -4");
  // a caller that routes the message gets it in place of standard output
  std::string message;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(singular.solveLinearSystem(&x, &b, "GENERAL", &message));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(message, "\nERROR during numerical factorization (phase 22): -4");

  // refused before any phase, without a message
  const MBM_SparseMat_CSR3 good(2, 2, {1, 2, 3, 4}, {1, 1, 2, 2}, {1, 2, 1, 2});
  // The square matrix before this one has the determinant 1 * 4 - 2 * 3 = -2 and could be solved,
  // so its refusals below come from the arguments alone.
  const MBM_SparseMat_CSR3 rectangular(2, 3, {1, 1}, {1, 2}, {1, 2});
  MBM_DenseStandAloneVector shortX(1, 0.0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(good.solveLinearSystem(&x, &b, "SYMMETRIC"));
  EXPECT_FALSE(good.solveLinearSystem(&shortX, &b, "GENERAL"));
  EXPECT_FALSE(good.solveLinearSystem(&x, &shortX, "GENERAL"));
  EXPECT_FALSE(good.solveLinearSystem(nullptr, &b, "GENERAL"));
  EXPECT_FALSE(rectangular.solveLinearSystem(&x, &b, "GENERAL"));
  // One capture spans all five refused calls, so a message from any of them would fail here.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
