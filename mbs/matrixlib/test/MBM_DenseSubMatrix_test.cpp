/*
 * Checks the matrix windows that point into the array of a base matrix instead of holding elements
 * of their own. The tests lay windows over a base, write through one side and read through the
 * other. Storage is column-major: element (i, j) sits at i + j * leading dimension, and a window
 * takes the leading dimension of its base. A refused window shows a nonzero error code and null
 * data.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MBM_DenseTestHelpers.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GDSubM_of_SDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SDSubM_of_SDM.h"
#include "MBM_SkewSymmetricDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"

using mbmtest::at;

namespace {

// Compares mirrored elements exactly, without a tolerance. m must be square, since (j, i) is read
// with i up to numRows - 1.
bool isSymmetric(const MBM_DenseMatrix& m) {
  for (unsigned i = 0; i < m.numRows; ++i)
    for (unsigned j = 0; j < i; ++j)
      if (at(m, i, j) != at(m, j, i)) return false;
  return true;
}

// Copies one contiguous run, so the leading dimension must equal numRows. A window narrower than
// its base has gaps between its columns and does not fit here.
std::vector<double> storage(const MBM_DenseMatrix& m) {
  return std::vector<double>(m.data, m.data + m.numRows * m.numCols);
}

}  // namespace

TEST(MBM_DenseSubMatrix, GeneralWindowReadsAndWritesTheBase) {
  MBM_GeneralDenseMatrix base(4, 4);
  mbmtest::fillSequence(base, 1.0);
  MBM_GDSubM_of_GDM window(2, 2, 1, 1, base);
  ASSERT_EQ(window.errorCode, 0);
  EXPECT_EQ(window.getLeadingDimension(), 4u);
  EXPECT_EQ(window.rowOffset, 1u);
  EXPECT_EQ(window.colOffset, 1u);
  EXPECT_EQ(window.getValue(1, 0), base.getValue(2, 1));
  EXPECT_TRUE(window.setValue(1, 0, -9.0));
  EXPECT_EQ(base.getValue(2, 1), -9.0);
  EXPECT_EQ(base.getValue(1, 2), at(base, 1, 2));  // no mirror in a general base

  // the dense fill stays inside the window
  const std::vector<double> before = storage(base);
  window.fill("Unit");
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      const bool inside = i >= 1 && i < 3 && j >= 1 && j < 3;
      // The saved copy has four rows per column, hence i + 4 * j. With equal offsets the window's
      // diagonal is also the base's, so i == j finds it.
      const double expected = inside ? (i == j ? 1.0 : 0.0) : before[i + 4 * j];
      EXPECT_EQ(at(base, i, j), expected) << i << "," << j;
    }

  MBM_GeneralDenseMatrix tall(6, 4, 0.0);
  MBM_GDSubM_of_GDM corner(2, 1, 4, 3, tall);
  EXPECT_EQ(corner.errorCode, 0);
  EXPECT_EQ(corner.getLeadingDimension(), 6u);
  EXPECT_EQ(corner.data, tall.data + 4 + 3 * 6);
}

TEST(MBM_DenseSubMatrix, WindowsOutsideTheBaseAreRefused) {
  MBM_GeneralDenseMatrix base(4, 4, 0.0);
  // For the fourth case 4294967295 + 2 is 1 modulo 2^32, which would pass a 32-bit comparison with
  // the 4 rows of the base.
  const struct {
    unsigned rows, cols, rowOffset, colOffset;
  } refused[] = {{2, 3, 3, 0},
                 {1, 5, 0, 0},
                 {1, 1, 0, 4},
                 {2, 2, 4294967295u, 0},  // would wrap in 32-bit arithmetic
                 {2, 2, 0, 4294967294u}};
  for (const auto& c : refused) {
    MBM_GDSubM_of_GDM window(c.rows, c.cols, c.rowOffset, c.colOffset, base);
    EXPECT_EQ(window.errorCode, 12)
        << c.rows << "x" << c.cols << " at " << c.rowOffset << "," << c.colOffset;
    EXPECT_EQ(window.getErrorString(), "Dimensions of submatrix exceed surrounding base matrix");
    EXPECT_EQ(window.data, nullptr);
    EXPECT_EQ(window.rowOffset, 0u);
  }
  // dimension 0 stops before the bounds check
  MBM_GDSubM_of_GDM empty(0, 3, 100, 100, base);
  EXPECT_EQ(empty.errorCode, 14);
  EXPECT_EQ(empty.data, nullptr);
  // a base without array holds no window
  MBM_GeneralDenseMatrix noArray(65536, 65536);
  // 65536 x 65536 is 2^32 elements, one more than a 32-bit count can express. The base has no
  // array, so even a window at (0, 0) is refused.
  MBM_GDSubM_of_GDM intoNothing(2, 2, 0, 0, noArray);
  EXPECT_EQ(intoNothing.errorCode, 12);
  EXPECT_EQ(intoNothing.data, nullptr);
}

TEST(MBM_DenseSubMatrix, OffDiagonalBlocksMustMissTheDiagonal) {
  MBM_SymmetricDenseMatrix base(6, 0.0);
  // A 2 x 2 block misses the diagonal when its offsets differ by at least 2: at (0, 1) it covers
  // (1, 1) and gets 13, at (0, 2) it does not. At (5, 0) it would need row 6 of rows 0..5 and gets
  // 12.
  const struct {
    unsigned rowOffset, colOffset;
    int code;
  } cases[] = {{0, 2, 0},  {2, 0, 0},  {0, 4, 0},  {4, 1, 0}, {0, 1, 13},
               {1, 0, 13}, {3, 3, 13}, {3, 2, 13}, {5, 0, 12}};
  for (const auto& c : cases) {
    MBM_GDSubM_of_SDM block(2, 2, c.rowOffset, c.colOffset, base);
    EXPECT_EQ(block.errorCode, c.code) << c.rowOffset << "," << c.colOffset;
    if (c.code == 13) {
      EXPECT_EQ(block.getErrorString(),
                "Dimensions of submatrix hit the main diagonal of the base matrix");
    }
    EXPECT_EQ(block.data == nullptr, c.code != 0);
    EXPECT_EQ(block.rowOffset, c.code == 0 ? c.rowOffset : 0u);
  }
  // the block is rows x rows whatever cols says
  MBM_GDSubM_of_SDM square(2, 5, 0, 3, base);
  // Five columns from column 3 would reach past the six of the base, so code 0 shows that the
  // bounds check ignores cols too.
  EXPECT_EQ(square.errorCode, 0);
  EXPECT_EQ(square.numCols, 2u);
  // the mirrored block must fit as well: in a 2 x 6 base the block at (0, 2) has no mirror
  MBM_GeneralDenseMatrix wide(2, 6, 0.0);
  MBM_GDSubM_of_SDM noMirror(2, 2, 0, 2, wide);
  EXPECT_EQ(noMirror.errorCode, 12);
  EXPECT_EQ(noMirror.data, nullptr);
}

TEST(MBM_DenseSubMatrix, OffDiagonalBlockMirrorsItsWritesByTheBaseKind) {
  MBM_SymmetricDenseMatrix symmetric(6, 0.0);
  MBM_GDSubM_of_SDM block(2, 2, 0, 2, symmetric);
  EXPECT_TRUE(block.setValue(0, 1, 5.0));
  EXPECT_EQ(symmetric.getValue(0, 3), 5.0);
  EXPECT_EQ(symmetric.getValue(3, 0), 5.0);
  EXPECT_EQ(block.getValue(0, 1), 5.0);

  // Block element (0, 1) is base (0, 3). Its mirror (3, 0) takes the negated value here and stays
  // untouched in the general base below.
  MBM_SkewSymmetricDenseMatrix skew(6, 0.0);
  MBM_GDSubM_of_SDM skewBlock(2, 2, 0, 2, skew);
  skewBlock.setValue(0, 1, 5.0);
  EXPECT_EQ(skew.getValue(0, 3), 5.0);
  EXPECT_EQ(skew.getValue(3, 0), -5.0);

  MBM_GeneralDenseMatrix general(6, 6, 0.0);
  MBM_GDSubM_of_SDM generalBlock(2, 2, 0, 2, general);
  generalBlock.setValue(0, 1, 5.0);
  EXPECT_EQ(general.getValue(0, 3), 5.0);
  EXPECT_EQ(general.getValue(3, 0), 0.0);
}

TEST(MBM_DenseSubMatrix, SymmetricDiagonalBlockWritesBothTriangles) {
  MBM_SymmetricDenseMatrix base(6, 0.0);
  MBM_SDSubM_of_SDM block(3, 3, base);
  ASSERT_EQ(block.errorCode, 0);
  EXPECT_EQ(block.rowOffset, 3u);
  EXPECT_EQ(block.colOffset, 3u);
  EXPECT_TRUE(block.setValue(0, 1, 5.0));
  EXPECT_EQ(base.getValue(3, 4), 5.0);
  EXPECT_EQ(base.getValue(4, 3), 5.0);
  MBM_SDSubM_of_SDM tooLarge(4, 3, base);
  EXPECT_EQ(tooLarge.errorCode, 12);
}

TEST(MBM_DenseSubMatrix, RandomFillsKeepSymmetricBasesSymmetric) {
  MBM_SymmetricDenseMatrix base(6, 0.0);
  mbmtest::fillSequence(base, 0.5);
  // fillSequence gives unsymmetric values. Writing each lower element back through setValue also
  // sets its mirror, which gives the later checks a symmetric start.
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < i; ++j) base.setValue(i, j, at(base, i, j));
  const std::vector<double> before = storage(base);

  // diagonal block: symmetric inside, nothing outside changes
  MBM_SDSubM_of_SDM diagonalBlock(3, 1, base);
  diagonalBlock.fill("Random");
  EXPECT_TRUE(isSymmetric(diagonalBlock));
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 6; ++j) {
      const bool inside = i >= 1 && i < 4 && j >= 1 && j < 4;
      if (!inside) {
        EXPECT_EQ(at(base, i, j), before[i + 6 * j]) << i << "," << j;
      }
    }
  // any other pattern text still copies the window's upper triangle into its lower
  diagonalBlock.data[1] = 3.0;
  // data[1] is window element (1, 0), so the 3.0 stands below the diagonal and is overwritten by
  // (0, 1).
  diagonalBlock.fill("none");
  EXPECT_EQ(diagonalBlock.getValue(1, 0), diagonalBlock.getValue(0, 1));

  // off-diagonal block: the whole base stays symmetric
  MBM_GDSubM_of_SDM offDiagonal(2, 2, 4, 0, base);
  offDiagonal.fill("Random");
  EXPECT_TRUE(isSymmetric(base));
  // Unit puts ones at base (4, 0) and (5, 1). Reading (0, 4) and (1, 4) checks the mirrored block
  // above the diagonal.
  offDiagonal.fill("Unit");
  EXPECT_EQ(base.getValue(0, 4), 1.0);
  EXPECT_EQ(base.getValue(1, 4), 0.0);
  EXPECT_TRUE(isSymmetric(base));
}
