/*
 * Exercises the dense matrix kinds through GoogleTest: name queries, allocation limits, write
 * rules, fills, transposition, copying, borrowed storage and text files. Values are held column by
 * column, so tests load a matrix in reading order with setRows, run one operation, then flatten it
 * again with rowsOf, which goes through getValue and therefore shows what a kind reports rather
 * than what its array holds. Where the two differ, tests look at data directly. Failures are
 * observed through errorCode and getErrorString, not exceptions. Tests share no state, and file
 * tests work on a temporary file of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseMatrix_ExternalDatas.h"
#include "MBM_DenseTestHelpers.h"
#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_FileIO.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GDSubM_of_SDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SDSubM_of_SDM.h"
#include "MBM_SkewSymmetricDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"

using mbmtest::at;

namespace {

// row-major list of a matrix's values read through getValue
std::vector<double> rowsOf(const MBM_Matrix& m) {
  std::vector<double> values;
  for (unsigned i = 0; i < m.numRows; ++i)
    for (unsigned j = 0; j < m.numCols; ++j) values.push_back(m.getValue(i, j));
  return values;
}

// Takes values in reading order and stores them column by column, bypassing setValue, so no
// mirroring or sign rule of a structured kind applies. The list must hold at least numRows *
// numCols values. For a 2 x 3 matrix with a leading dimension of 2, element (1, 0) comes from
// rowMajor[3] and lands in data[1].
void setRows(MBM_DenseMatrix& m, const std::vector<double>& rowMajor) {
  for (unsigned i = 0; i < m.numRows; ++i)
    for (unsigned j = 0; j < m.numCols; ++j)
      m.data[i + j * m.getLeadingDimension()] = rowMajor[i * m.numCols + j];
}

// Builds the expected file text with 15 digits after the point, padded on the left to 22
// characters. 1.0 needs 21 characters and gets one leading blank, while -1.0 fills the width
// exactly.
std::string formatted(double x) { return MBM_formatNumber("%22.15e", x); }

}  // namespace

// Checks what a freshly built object of each listed kind says about itself. The queries run
// through base class pointers, so a kind that fails to override one shows up as a wrong table
// entry.
TEST(MBM_DenseMatrix, KindsAnswerNameQueriesAndTolerance) {
  MBM_GeneralDenseMatrix general(6, 6, 0.0);
  MBM_SymmetricDenseMatrix symmetric(6, 0.0);
  MBM_DenseMatrix plain(2, 2);
  MBM_DenseMatrix_ExternalDatas external;
  MBM_DenseStandAloneMatrix standAlone(2, 2, 0.0);
  MBM_SkewSymmetricDenseMatrix skew(2, 0.0);
  MBM_DiagonalDenseMatrix diagonal(2, 1.0);
  // The blocks refer to general and symmetric, which are declared earlier and so outlive them.
  MBM_DenseSubMatrix window(2, 2, 0, 0, general);
  MBM_GDSubM_of_GDM generalBlock(2, 2, 1, 1, general);
  MBM_SDSubM_of_SDM symmetricBlock(2, 0, symmetric);
  MBM_GDSubM_of_SDM offDiagonalBlock(2, 2, 0, 2, symmetric);
  // queries: sub, sparse, symmetric, skew, diagonal, off-diagonal block
  const struct {
    const MBM_DenseMatrix* m;
    const char* name;
    // The flags are matched by position with the initialisers below. Sparse has no column because
    // the loop expects false for every entry.
    bool sub, sym, skew, diag, offDiag;
  } cases[] = {
      {&plain, "MBM_DenseMatrix", false, false, false, false, false},
      {&external, "MBM_DenseMatrix_ExternalDatas", false, false, false, false, false},
      {&standAlone, "MBM_DenseStandAloneMatrix", false, false, false, false, false},
      {&general, "MBM_GeneralDenseMatrix", false, false, false, false, false},
      {&symmetric, "MBM_SymmetricDenseMatrix", false, true, false, false, false},
      {&skew, "MBM_SkewSymmetricDenseMatrix", false, false, true, false, false},
      {&diagonal, "MBM_DiagonalDenseMatrix", false, true, false, true, false},
      {&window, "MBM_DenseSubMatrix", true, false, false, false, false},
      {&generalBlock, "MBM_GDSubM_of_GDM", true, false, false, false, false},
      {&symmetricBlock, "MBM_SDSubM_of_SDM", true, true, false, false, false},
      {&offDiagonalBlock, "MBM_GDSubM_of_SDM", true, false, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.m->getClassName(), c.name);
    EXPECT_EQ(c.m->isSubMatrix(), c.sub) << c.name;
    EXPECT_FALSE(c.m->isSparse()) << c.name;
    EXPECT_EQ(c.m->isSymmetric(), c.sym) << c.name;
    EXPECT_EQ(c.m->isSkewSymmetric(), c.skew) << c.name;
    EXPECT_EQ(c.m->isDiagonal(), c.diag) << c.name;
    EXPECT_EQ(c.m->isOffDiagonalBlockOfSymmetric(), c.offDiag) << c.name;
    EXPECT_EQ(c.m->zeroTolerance, 1.0e-10) << c.name;
    // Holds even for the external kind, which has been given neither dimensions nor an array at
    // this point.
    EXPECT_EQ(c.m->errorCode, 0) << c.name;
  }
}

TEST(MBM_DenseMatrix, DimensionZeroAndOversizedMatricesHaveNoArray) {
  // One zero dimension is enough for the error, whichever of the two it is.
  for (auto dims : {std::pair<unsigned, unsigned>{0, 5}, {5, 0}}) {
    MBM_GeneralDenseMatrix m(dims.first, dims.second);
    EXPECT_EQ(m.errorCode, 14);
    EXPECT_EQ(m.getErrorString(), "Matrix definition with dimension 0");
    EXPECT_EQ(m.data, nullptr);
  }
  const std::string tooLarge =
      "Matrix allocation failed: number of matrix entries is largen than the numeric limits of "
      "unsigned int!";
  // With a 32-bit unsigned, 65536 * 65536 is exactly 2^32 and wraps to 0, while 70000 * 70000
  // wraps to 605032704, which looks like a plausible size. The two values therefore catch
  // different ways of missing the overflow.
  for (unsigned n : {70000u, 65536u}) {
    MBM_GeneralDenseMatrix m(n, n, 1.0);
    EXPECT_EQ(m.errorCode, 1) << n;
    EXPECT_EQ(m.getErrorString(), tooLarge);
    EXPECT_EQ(m.data, nullptr);
    // The constructor keeps the requested dimensions although there is no array, so non-zero
    // dimensions do not prove that data can be read. rowsOf must not be called on such a matrix.
    EXPECT_EQ(m.numRows, n);
  }
  // a refused allocate keeps the old dimensions, drops the array; a later one does not reset the
  // code
  MBM_GeneralDenseMatrix m(2, 3, 0.0);
  EXPECT_FALSE(m.allocate(65536, 65536));
  EXPECT_EQ(m.errorCode, 1);
  EXPECT_EQ(m.numRows, 2u);
  EXPECT_EQ(m.numCols, 3u);
  EXPECT_EQ(m.data, nullptr);
  // Success has to be judged by the return value here: the allocation works and the elements are
  // readable, yet errorCode still reports the earlier refusal.
  EXPECT_TRUE(m.allocateZeroed(3, 1));
  EXPECT_EQ(rowsOf(m), std::vector<double>(3, 0.0));
  EXPECT_EQ(m.errorCode, 1);
  // a later error replaces the text as a whole
  m.setError(MBM_MatrixDimensionZero);
  EXPECT_EQ(m.errorCode, 14);
  EXPECT_EQ(m.getErrorString(), "Matrix definition with dimension 0");
}

// Covers how setValue maintains the structure of a kind: mirroring, mirroring with a changed sign,
// ignoring or refusing a write.
TEST(MBM_DenseMatrix, WriteRulesOfTheStructuredKinds) {
  MBM_SymmetricDenseMatrix symmetric(3, 0.0);
  EXPECT_TRUE(symmetric.setValue(0, 1, 2.5));
  EXPECT_EQ(symmetric.getValue(1, 0), 2.5);

  MBM_SkewSymmetricDenseMatrix skew(3, 0.0);
  EXPECT_TRUE(skew.setValue(0, 1, 2.5));
  EXPECT_EQ(skew.getValue(1, 0), -2.5);
  // Writing to a skew-symmetric diagonal reports success but has no visible effect, unlike the
  // off-diagonal write to a diagonal matrix below, which returns false.
  EXPECT_TRUE(skew.setValue(1, 1, 7.0));
  EXPECT_EQ(skew.getValue(1, 1), 0.0);

  MBM_DiagonalDenseMatrix diagonal(3, 1.0);
  // Index 1 is row 1, column 0 in column order. The 9 is planted there to show later which storage
  // an operation touches.
  diagonal.data[1] = 9.0;  // off-diagonal storage is never read
  EXPECT_FALSE(diagonal.setValue(0, 1, 3.0));
  EXPECT_EQ(diagonal.getValue(0, 1), 0.0);
  EXPECT_EQ(diagonal.getValue(1, 0), 0.0);
  EXPECT_TRUE(diagonal.setValue(2, 2, 3.0));
  EXPECT_EQ(diagonal.getValue(2, 2), 3.0);
  // setToZero goes through setValue, so the diagonal kind clears its diagonal only
  diagonal.setToZero();
  EXPECT_EQ(diagonal.getValue(2, 2), 0.0);
  EXPECT_EQ(diagonal.data[1], 9.0);

  MBM_GeneralDenseMatrix general(2, 2, 0.0);
  general.setValue(0, 1, 4.0);
  // A general matrix does not mirror: only (0, 1) changes and (1, 0) stays 0.
  EXPECT_EQ(rowsOf(general), (std::vector<double>{0, 4, 0, 0}));
}

TEST(MBM_DenseMatrix, AllocateSquareOfTheStructuredKinds) {
  MBM_SkewSymmetricDenseMatrix skew(3, 2.0);
  // The initial value goes to the lower triangle with its own sign and to the upper one negated,
  // with zeros on the diagonal.
  EXPECT_EQ(rowsOf(skew), (std::vector<double>{0, -2, -2, 2, 0, -2, 2, 2, 0}));
  MBM_DiagonalDenseMatrix diagonal(2, 0.0);
  EXPECT_TRUE(diagonal.allocateSquare(3, 5.0));
  EXPECT_EQ(rowsOf(diagonal), (std::vector<double>{5, 0, 0, 0, 5, 0, 0, 0, 5}));
  // Compares the raw array with the values read, proving that the off-diagonal storage was really
  // zeroed and not just hidden by getValue. Column order and row order may be compared directly
  // because the matrix equals its transpose.
  EXPECT_EQ(std::vector<double>(diagonal.data, diagonal.data + 9), rowsOf(diagonal));
  MBM_SymmetricDenseMatrix symmetric(1);
  EXPECT_TRUE(symmetric.allocateSquare(2, -1.0));
  EXPECT_EQ(rowsOf(symmetric), std::vector<double>(4, -1.0));
  // The size check also guards the square variant: 65536 squared does not fit a 32-bit unsigned.
  EXPECT_FALSE(symmetric.allocateSquare(65536, 0.0));
  EXPECT_EQ(symmetric.errorCode, 1);
}

TEST(MBM_DenseMatrix, SymmetrisationModes) {
  MBM_GeneralDenseMatrix source(2, 2);
  // The off-diagonal pair is 2 above and 4 below, so each mode gives a different result: the mean
  // 3, the lower 4 or the upper 2.
  setRows(source, {1, 2, 4, 3});
  const struct {
    const char* mode;
    std::vector<double> expected;
  } cases[] = {{"Average", {1, 3, 3, 3}},
               {"Lower2Upper", {1, 4, 4, 3}},
               {"Upper2Lower", {1, 2, 2, 3}},
               {"average", {1, 2, 4, 3}},
               {"Average ", {1, 2, 4, 3}}};
  // The mode text must match exactly. With a different case or a trailing blank the values are
  // copied unchanged, so the symmetric matrix then holds unequal triangles.
  for (const auto& c : cases) {
    MBM_SymmetricDenseMatrix m(source, c.mode);
    EXPECT_EQ(rowsOf(m), c.expected) << c.mode;
  }
  // a non-square source is symmetrised over its leading square, inside its array
  MBM_GeneralDenseMatrix tall(3, 2);
  // The leading square is {1, 2, 4, 3}. Its lower 4 replaces the upper 2, and the third row {5, 6}
  // has no mirror partner and stays.
  setRows(tall, {1, 2, 4, 3, 5, 6});
  MBM_SymmetricDenseMatrix fromTall(tall, "Lower2Upper");
  EXPECT_EQ(rowsOf(fromTall), (std::vector<double>{1, 4, 4, 3, 5, 6}));
  MBM_GeneralDenseMatrix wide(2, 3);
  // Here 2 and 4 average to 3, while the third column {7, 8} lies outside the leading square and
  // is kept.
  setRows(wide, {1, 2, 7, 4, 3, 8});
  MBM_SymmetricDenseMatrix fromWide(wide, "Average");
  EXPECT_EQ(rowsOf(fromWide), (std::vector<double>{1, 3, 7, 3, 3, 8}));
}

TEST(MBM_DenseMatrix, FillPatternsOfEachKind) {
  MBM_GeneralDenseMatrix general(2, 3, 5.0);
  // Unknown pattern names, including a wrong case or a trailing blank, leave a general matrix
  // untouched instead of clearing it.
  for (const char* ignored : {"random", "Unit ", "unit"}) {
    general.fill(ignored);
    EXPECT_EQ(rowsOf(general), std::vector<double>(6, 5.0)) << ignored;
  }
  general.fill("Unit");
  // On a non-square matrix the ones go where row equals column, and the old 5s elsewhere become 0.
  EXPECT_EQ(rowsOf(general), (std::vector<double>{1, 0, 0, 0, 1, 0}));

  // within one calendar second two fills agree; retry across a second boundary
  MBM_GeneralDenseMatrix a(3, 3), b(3, 3);
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t before = std::time(nullptr);
    a.fill("Random");
    b.fill("Random");
    // The clock is read before the first fill and after the second, so equal readings show that
    // both fills ran within the same second.
    if (std::time(nullptr) == before) break;
  }
  EXPECT_EQ(rowsOf(a), rowsOf(b));
  for (double x : rowsOf(a)) EXPECT_LE(std::fabs(x), 1.0);

  MBM_SymmetricDenseMatrix symmetric(4, 0.0);
  symmetric.fill("Random");
  MBM_SkewSymmetricDenseMatrix skew(4, 3.0);
  skew.fill("Unit");
  // A skew-symmetric matrix cannot be an identity, and "Unit" leaves its values as they were.
  EXPECT_EQ(skew.getValue(1, 0), 3.0);
  skew.fill("Random");
  MBM_DiagonalDenseMatrix diagonal(4, 0.0);
  diagonal.data[1] = 8.0;
  diagonal.fill("Random");
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(skew.getValue(i, i), 0.0);
    for (unsigned j = 0; j < 4; ++j) {
      EXPECT_EQ(at(symmetric, i, j), at(symmetric, j, i));
      // Also holds for i == j, where the value is 0, since 0 and -0 compare equal.
      EXPECT_EQ(at(skew, i, j), -at(skew, j, i));
      if (i != j) {
        EXPECT_EQ(at(diagonal, i, j), 0.0);
      }
    }
  }
  // the random values did land (all four diagonal draws being 0 has odds of 2^-60)
  double diagonalSum = 0.0;
  // Absolute values are summed so that draws of opposite sign cannot cancel out.
  for (unsigned i = 0; i < 4; ++i)
    diagonalSum += std::fabs(at(diagonal, i, i)) + std::fabs(at(symmetric, i, i));
  EXPECT_GT(diagonalSum, 0.0);

  // any other text still copies the upper triangle of a symmetric matrix into the lower
  symmetric.data[1] = 42.0;
  // data[1] is element (1, 0), so the 42 written past setValue makes the triangles differ until
  // this call evens them out.
  symmetric.fill("none");
  EXPECT_EQ(at(symmetric, 1, 0), at(symmetric, 0, 1));
}

TEST(MBM_DenseMatrix, TransposeInPlace) {
  MBM_GeneralDenseMatrix wide(2, 3);
  setRows(wide, {1, 2, 3, 4, 5, 6});
  // Remembered to show that transposing rearranges the elements within the same array; pointers
  // into it stay valid, but their meaning changes.
  const double* array = wide.data;
  wide.transpose();
  EXPECT_EQ(wide.numRows, 3u);
  EXPECT_EQ(wide.numCols, 2u);
  EXPECT_EQ(wide.data, array);
  // In storage the 2 x 3 matrix was 1 4 2 5 3 6 and the 3 x 2 result is 1 2 3 4 5 6, so a
  // non-square transpose has to move elements as well as swap the dimensions.
  EXPECT_EQ(rowsOf(wide), (std::vector<double>{1, 4, 2, 5, 3, 6}));

  MBM_GeneralDenseMatrix square(2, 2);
  setRows(square, {1, 2, 3, 4});
  square.transpose();
  EXPECT_EQ(rowsOf(square), (std::vector<double>{1, 3, 2, 4}));

  MBM_SkewSymmetricDenseMatrix skew(2, 1.5);
  skew.transpose();
  EXPECT_EQ(rowsOf(skew), (std::vector<double>{0, 1.5, -1.5, 0}));
  // The transpose of a skew-symmetric matrix is its negation, and the diagonal now reads as -0.0.
  // EXPECT_EQ cannot tell that from 0.0, hence the sign bit.
  EXPECT_TRUE(std::signbit(skew.getValue(0, 0)));

  MBM_SymmetricDenseMatrix symmetric(2, 0.0);
  // In a 2 x 2 array stored by columns, data[2] is element (0, 1).
  symmetric.data[2] = 7.0;  // deliberately unequal triangles stay as they are
  symmetric.transpose();
  EXPECT_EQ(at(symmetric, 0, 1), 7.0);
  EXPECT_EQ(at(symmetric, 1, 0), 0.0);
}

TEST(MBM_DenseMatrix, IdentityTestUsesTheZeroTolerance) {
  // The off-diagonal 1e-11 lies below the default tolerance of 1e-10 and counts as zero; the 2e-10
  // written further down lies above it.
  MBM_GeneralDenseMatrix near(3, 3, 1e-11);
  for (unsigned i = 0; i < 3; ++i) near.setValue(i, i, 1.0);
  EXPECT_TRUE(near.isIdentityMatrix());
  near.setValue(2, 0, 2e-10);
  EXPECT_FALSE(near.isIdentityMatrix());
  MBM_GeneralDenseMatrix wide(2, 3, 0.0);
  wide.fill("Unit");
  // Ones on the diagonal and zeros elsewhere do not suffice, the matrix must be square too.
  EXPECT_FALSE(wide.isIdentityMatrix());
  MBM_GeneralDenseMatrix empty(0, 0);
  // An empty matrix is not an identity, although no element contradicts it.
  EXPECT_FALSE(empty.isIdentityMatrix());
  MBM_DiagonalDenseMatrix diagonal(3, 1.0);
  diagonal.data[1] = 5.0;  // not seen through getValue
  EXPECT_TRUE(diagonal.isIdentityMatrix());
}

// Views use arrays that belong to the caller, who sets dimensions and pointer by hand and must
// keep the storage alive while the view is in use.
TEST(MBM_DenseMatrix, ExternalDataViewsCopyValuesOnAssignment) {
  std::vector<double> storageA(9, 1.0), storageB(12, 2.0), storageC(9, 3.0);
  MBM_DenseMatrix_ExternalDatas a, b, c;
  a.numRows = 3;
  a.numCols = 3;
  a.data = storageA.data();
  b.numRows = 3;
  b.numCols = 4;
  b.data = storageB.data();
  c.numRows = 3;
  c.numCols = 3;
  c.data = storageC.data();
  // 3 x 3 against 3 x 4: the assignment is refused before any value is written, and the error is
  // recorded on the left-hand side.
  a = b;
  EXPECT_EQ(a.errorCode, 100);
  EXPECT_EQ(a.getErrorString(),
            "ERROR: Assign operator for MBM_DenseMatrix_ExternalDatas fails in case of non "
            "matching dimensions!");
  EXPECT_EQ(storageA, std::vector<double>(9, 1.0));
  // With equal dimensions the values are copied into the target's own storage and its pointer is
  // not redirected.
  c = a;
  EXPECT_EQ(c.data, storageC.data());
  EXPECT_EQ(storageC, std::vector<double>(9, 1.0));
  // Unlike assignment, copy construction shares the array, so writes through the new view show up
  // in b. Element (2, 3) with 3 rows is index 2 + 3 * 3 = 11.
  MBM_DenseMatrix_ExternalDatas view(b);
  EXPECT_EQ(view.data, storageB.data());
  view.setValue(2, 3, -4.0);
  EXPECT_EQ(storageB[11], -4.0);
  EXPECT_EQ(b.getValue(2, 3), -4.0);
}

TEST(MBM_DenseMatrix, StandAloneCopiesAndAssignment) {
  MBM_GeneralDenseMatrix source(3, 2);
  setRows(source, {1, 2, 3, 4, 5, 6});
  // Puts error code 2 on the source so that the assignments below show when the error state
  // travels with the values.
  source.setError(MBM_MatrixFileNotOpened);
  MBM_GeneralDenseMatrix target(2, 3, 0.0);
  target.zeroTolerance = 0.5;
  const double* array = target.data;
  target = source;  // same element count: array, error state and tolerance stay
  EXPECT_EQ(target.data, array);
  EXPECT_EQ(target.numRows, 3u);
  EXPECT_EQ(rowsOf(target), rowsOf(source));
  EXPECT_EQ(target.errorCode, 0);
  EXPECT_EQ(target.zeroTolerance, 0.5);

  MBM_GeneralDenseMatrix small(1, 1, 0.0);
  small = source;  // other count: reallocated, error state taken over
  EXPECT_EQ(rowsOf(small), rowsOf(source));
  EXPECT_EQ(small.errorCode, 2);

  MBM_GeneralDenseMatrix oversized(65536, 65536);
  MBM_GeneralDenseMatrix fromOversized(2, 2, 0.0);
  // The failure is carried over: the target loses its valid 2 x 2 array and takes the error code,
  // so a result should be checked before its data is used.
  fromOversized = oversized;
  EXPECT_EQ(fromOversized.errorCode, 1);
  EXPECT_EQ(fromOversized.data, nullptr);
  MBM_GeneralDenseMatrix copyOfOversized(oversized);
  EXPECT_EQ(copyOfOversized.errorCode, 1);
  EXPECT_EQ(copyOfOversized.data, nullptr);

  // copies of any stand-alone kind into a general matrix
  MBM_SkewSymmetricDenseMatrix skew(2, 1.0);
  MBM_GeneralDenseMatrix general(skew);
  EXPECT_EQ(general.getClassName(), "MBM_GeneralDenseMatrix");
  EXPECT_EQ(rowsOf(general), (std::vector<double>{0, -1, 1, 0}));
  // The copy keeps the values but not the skew-symmetric rule, so writing (0, 1) leaves (1, 0)
  // alone.
  general.setValue(0, 1, 9.0);
  EXPECT_EQ(general.getValue(1, 0), 1.0);
  MBM_GeneralDenseMatrix assignedFromSkew;
  assignedFromSkew = skew;
  EXPECT_EQ(rowsOf(assignedFromSkew), rowsOf(skew));
}

TEST(MBM_DenseMatrix, GeneralMatrixOnAnArrayOfItsCreator) {
  // an array that is no heap block of its own: freeing it would be caught by the sanitizers
  std::vector<double> storage = {9, 1, 2, 3, 4, 5, 6, 9};
  {
    MBM_GeneralDenseMatrix onArray(storage.data() + 1, 3, 2);
    EXPECT_EQ(onArray.getClassName(), "MBM_GeneralDenseMatrix");
    EXPECT_EQ(onArray.errorCode, 0);
    EXPECT_EQ(rowsOf(onArray), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    onArray.setValue(2, 1, -6.0);
    // Element (2, 1) is index 2 + 1 * 3 = 5 in the matrix, plus 1 for the offset into the storage.
    EXPECT_EQ(storage[6], -6.0);

    MBM_GeneralDenseMatrix copy(onArray);  // a copy owns its array
    EXPECT_NE(copy.data, onArray.data);
    onArray = copy;  // same count: written into the creator's array
    EXPECT_EQ(onArray.data, storage.data() + 1);

    MBM_GeneralDenseMatrix reallocated(storage.data() + 1, 3, 2);
    EXPECT_TRUE(reallocated.allocate(2, 2, 7.0));  // an own array; the creator's stays
    EXPECT_NE(reallocated.data, storage.data() + 1);
    MBM_GeneralDenseMatrix assigned(storage.data() + 1, 3, 2);
    assigned = MBM_GeneralDenseMatrix(1, 1, 8.0);  // other count: an own array
    EXPECT_EQ(rowsOf(assigned), std::vector<double>{8});
  }
  // Checked after the matrices are destroyed: only the -6 has changed, so neither the 7s nor the 8
  // from the reallocated matrices reached the creator's array, and the guards are intact.
  EXPECT_EQ(storage, (std::vector<double>{9, 1, 2, 3, 4, 5, -6, 9}));
}

TEST(MBM_DenseMatrix, PlacedStorageKeepsTheElementsUntilAnArrayOfItsOwn) {
  // the storage outlives the matrices and is never freed by them (the sanitizer build checks)
  std::vector<double> storage(10, -1.0);
  {
    MBM_SymmetricDenseMatrix placed(3, 2.0);
    // Copies the current nine elements into the given storage and works there from now on. The
    // storage must have room for all of them.
    placed.placeArray(storage.data() + 1);
    EXPECT_EQ(placed.data, storage.data() + 1);
    EXPECT_EQ(storage[0], -1.0);
    EXPECT_EQ(std::vector<double>(storage.begin() + 1, storage.end()), std::vector<double>(9, 2.0));
    placed.setValue(0, 2, 5.0);  // symmetric writes land in the storage
    // With 3 rows, (0, 2) is index 6 and its mirror (2, 0) is index 2, both shifted by the offset
    // of 1.
    EXPECT_EQ(storage[1 + 6], 5.0);
    EXPECT_EQ(storage[1 + 2], 5.0);
    MBM_GeneralDenseMatrix copy(placed);  // a copy has its own array
    EXPECT_NE(copy.data, placed.data);
    EXPECT_EQ(copy.getValue(2, 0), 5.0);
    placed.allocate(2, 2, 7.0);  // an array of its own again; the storage keeps its values
    EXPECT_NE(placed.data, storage.data() + 1);
    EXPECT_EQ(storage[1 + 6], 5.0);
    // Now only four elements are copied, to storage[0] through storage[3], so storage[4] still
    // holds a value from the first placement.
    placed.placeArray(storage.data());
    EXPECT_EQ(storage[3], 7.0);
    EXPECT_EQ(storage[4], 2.0);  // beyond the 2 x 2 elements
    // A null pointer is ignored and the matrix stays where it is.
    placed.placeArray(nullptr);
    EXPECT_EQ(placed.data, storage.data());
  }
}

TEST(MBM_DenseMatrix, WritesMatrixFiles) {
  MBM_GeneralDenseMatrix m(2, 2);
  setRows(m, {1, 0, 0, 2});
  mbmtest::TempFile file("mat");
  m.writeMatToFile(file.path, "w");
  // The format is a line with the row and column counts, then one line per row with blanks between
  // the values, regardless of the column order in memory.
  const std::string first = "2 2\n" + formatted(1.0) + " " + formatted(0.0) + "\n" +
                            formatted(0.0) + " " + formatted(2.0) + "\n";
  EXPECT_EQ(file.read(), first);
  EXPECT_EQ(formatted(-1.0), "-1.000000000000000e+00");
  EXPECT_EQ(formatted(1.0).size(), 22u);

  MBM_GeneralDenseMatrix second(1, 3, -0.125);
  // Appending puts an empty line between the matrices, which is the extra newline before "1 3" in
  // the expected text.
  second.writeMatToFile(file.path, "a");
  EXPECT_EQ(file.read(), first + "\n1 3\n" + formatted(-0.125) + " " + formatted(-0.125) + " " +
                             formatted(-0.125) + "\n");
  // the reader takes the first matrix of the file
  MBM_GeneralDenseMatrix back(file.path);
  EXPECT_EQ(back.errorCode, 0);
  EXPECT_EQ(rowsOf(back), (std::vector<double>{1, 0, 0, 2}));

  // any other mode replaces the content; values of up to 16 digits read back unchanged
  MBM_GeneralDenseMatrix values(2, 3);
  // The format writes 16 significant digits, enough for these values, whereas an arbitrary double
  // may need 17. The -0.0 is compared with ==, so its sign is not checked.
  setRows(values, {0.375, -2.5e-300, 6.02214076e23, 0.1, -0.0, 12345.6789});
  values.writeMatToFile(file.path, "x");
  MBM_GeneralDenseMatrix reread(file.path);
  EXPECT_EQ(rowsOf(reread), rowsOf(values));

  m.writeMatToFile("/nonexistent/dir/matrix.txt", "w");  // nothing happens
}

// Line breaks carry no meaning to the reader: it takes two counts and then the values row by row,
// with Windows line endings accepted. Fractional counts are cut off, so "2.7 1.2" gives a 2 x 1
// matrix.
TEST(MBM_DenseMatrix, ReadsMatrixFiles) {
  const struct {
    const char* content;
    unsigned rows, cols;
    std::vector<double> expected;
  } cases[] = {
      {"2 2 1 2 3 4", 2, 2, {1, 2, 3, 4}},
      {"2 3\n1 2 3\n4 5 6\n", 2, 3, {1, 2, 3, 4, 5, 6}},
      {"2.7 1.2\r\n-1.5\r\n2.5e1\r\n", 2, 1, {-1.5, 25}},
      {"1 1 8", 1, 1, {8}},
      // a number that does not parse repeats the last one read
      {"1 3 4 x     ", 1, 3, {4, 4, 4}},
  };
  for (const auto& c : cases) {
    mbmtest::TempFile file("mat");
    file.write(c.content);
    MBM_GeneralDenseMatrix m(file.path);
    EXPECT_EQ(m.errorCode, 0) << c.content;
    EXPECT_EQ(m.numRows, c.rows) << c.content;
    EXPECT_EQ(m.numCols, c.cols) << c.content;
    EXPECT_EQ(rowsOf(m), c.expected) << c.content;
  }
}

TEST(MBM_DenseMatrix, BadMatrixFilesAreRefusedWithoutLargeAllocations) {
  // Code 1 stands for sizes beyond unsigned int and takes precedence: "70000 70000 1" also
  // announces more than the file holds, and "1e12 0 1" also has a zero count, yet both give 1.
  // 4294967296 is 2^32, which would become 0 if narrowed to 32 bits before the check.
  const struct {
    const char* content;
    int code;
  } cases[] = {
      {"-2 2 1 2 3 4", 5}, {"2 nan 1 2", 5},       {"", 5},        {"2", 5},
      {"x 2 1 2", 5},      {"1000 1000 1 2 3", 5}, {"3 3 1 2", 5}, {"70000 70000 1", 1},
      {"1e12 0 1", 1},     {"4294967296 1 1", 1},
  };
  for (const auto& c : cases) {
    mbmtest::TempFile file("mat");
    file.write(c.content);
    MBM_GeneralDenseMatrix m(file.path);
    EXPECT_EQ(m.errorCode, c.code) << c.content;
    EXPECT_EQ(m.getErrorString(), MBM_errorText(c.code)) << c.content;
    // After a refusal the matrix is left as 1 x 1 rather than with the dimensions the file
    // claimed, so callers have to look at errorCode to notice the failure.
    EXPECT_EQ(m.numRows, 1u) << c.content;
    EXPECT_EQ(m.numCols, 1u) << c.content;
  }
  EXPECT_EQ(std::string(MBM_errorText(5)),
            "Matrix reading from file: row or column count is not a number, negative or larger "
            "than the file holds");

  MBM_GeneralDenseMatrix missing("/nonexistent/dir/matrix.txt");
  EXPECT_EQ(missing.errorCode, 2);
  EXPECT_EQ(missing.getErrorString(), "Matrix reading from file: could not open file");
  EXPECT_EQ(missing.numRows, 1u);
  // A file that cannot be opened still leaves an allocated 1 x 1 matrix, unlike a refused size in
  // the constructor, where data is null.
  EXPECT_NE(missing.data, nullptr);

  // a Windows-style path opens here too
  mbmtest::TempFile file("mat");
  file.write("1 2 5 6\n");
  // Every slash of a valid path is turned into a backslash, so the read succeeds only if the
  // separators are converted or accepted on opening.
  std::string windowsStyle = file.path;
  for (char& ch : windowsStyle)
    if (ch == '/') ch = '\\';
  MBM_GeneralDenseMatrix fromBackslashes(windowsStyle);
  EXPECT_EQ(rowsOf(fromBackslashes), (std::vector<double>{5, 6}));
}
