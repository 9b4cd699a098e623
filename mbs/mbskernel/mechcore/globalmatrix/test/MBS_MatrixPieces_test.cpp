/*
 * Builds small pieces of dense blocks, for a pair of bodies or for a transposed constraint
 * Jacobian, and checks how they are stored and how they land in a sparse matrix. A piece splits
 * its rows, and a body pair also its columns, into three groups, and a block's place follows from
 * the sizes of the groups before it. The mapping tests fill the blocks with distinct values, list
 * a one-based pattern, create the matrix with -1 everywhere, build mappers on it and map with a
 * factor. Reading back uses zero-based indices, so the two bases differ by one throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_MatrixMapper.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_BodyBodyMatrixInstance.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_GeneralBodyBodyMatrixMapperCSR3.h"
#include "MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3.h"
#include "MBS_GeneralTransposedConstrainedJacobianMapperCSR3.h"
#include "MBS_General_CqT.h"
#include "MBS_PieceMapperUtil.h"

namespace {

using Pairs = std::vector<std::pair<unsigned, unsigned>>;

// block entry (i, j) := 10 (i + 1) + j + 1 (+ base)
void fillDistinct(MBM_DenseStandAloneMatrix* block, double base) {
  // Storage is column by column, so entry (i, j) sits at i + j * numRows. With base 100, entry (1,
  // 2) becomes 123; bases 100 apart keep the blocks of one piece distinguishable.
  for (unsigned j = 0; j < block->numCols; ++j)
    for (unsigned i = 0; i < block->numRows; ++i)
      block->data[i + j * block->numRows] = base + 10.0 * (i + 1) + (j + 1);
}

// CSR3 pattern of one-based (row, column) pairs, every value -1
MBM_SparseMat_CSR3 patternOf(unsigned n, const std::vector<unsigned>& rows,
                             const std::vector<unsigned>& cols) {
  // Pairs are one-based here, while the start offsets given to the mappers and the indices of
  // getValue are zero-based. The -1 marks a stored entry that no mapper has written yet.
  std::vector<int> r(rows.begin(), rows.end()), c(cols.begin(), cols.end());
  return MBM_SparseMat_CSR3(n, n, std::vector<double>(r.size(), -1.0), r, c);
}

// Keeps the order of the pairs, so comparing two results also checks the order in which a pattern
// was listed. cols must be at least as long as rows.
Pairs zipped(const std::vector<unsigned>& rows, const std::vector<unsigned>& cols) {
  Pairs p;
  for (size_t k = 0; k < rows.size(); ++k) p.emplace_back(rows[k], cols[k]);
  return p;
}

}  // namespace

// ---- body-pair pieces ----

struct GridCase {
  const char* label;
  // The first three are the row counts of the groups, the last three the column counts.
  unsigned counts[6];
  const char* present;  // 9 characters, row-major: '1' present
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in its messages
// instead of the raw bytes of the struct.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.label; }

class PieceGrid : public ::testing::TestWithParam<GridCase> {};

// A block exists exactly where both its row count and its column count are non-zero, and blockList
// holds the same pointers as blocks, row by row, with null for the gaps. New blocks start at zero.
TEST_P(PieceGrid, BlocksForNonZeroCounts) {
  const GridCase& c = GetParam();
  MBS_GeneralBodyBodyMatrix piece(c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.counts[4],
                                  c.counts[5]);
  EXPECT_EQ(piece.errorText(), "");
  ASSERT_EQ(piece.blockList.size(), 9u);
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned k = 0; k < 3; ++k) {
      MBM_DenseStandAloneMatrix* block = piece.blocks[r][k];
      EXPECT_EQ(piece.blockList[3 * r + k], block);
      // An ASSERT, since a block that is missing or unexpected would make the checks below run on
      // the wrong assumption.
      ASSERT_EQ(block != nullptr, c.present[3 * r + k] == '1') << r << k;
      if (!block) continue;
      EXPECT_EQ(block->getClassName(), "MBM_GeneralDenseMatrix");
      EXPECT_EQ(block->numRows, c.counts[r]);
      EXPECT_EQ(block->numCols, c.counts[3 + k]);
      for (unsigned e = 0; e < block->numRows * block->numCols; ++e) EXPECT_EQ(block->data[e], 0.0);
    }
  }
}

// In "rotationOnly" only the middle counts are non-zero, so the single block is (1, 1), character
// 4 of the string. The labels become test names and must therefore stay unique and free of spaces
// and punctuation other than underscores.
INSTANTIATE_TEST_SUITE_P(
    MBS_GeneralBodyBodyMatrix, PieceGrid,
    ::testing::Values(GridCase{"rigid", {3, 4, 0, 3, 4, 0}, "110110000"},
                      GridCase{"flexible", {3, 4, 6, 3, 4, 6}, "111111111"},
                      GridCase{"rigidRowsFlexibleColumns", {3, 4, 0, 3, 4, 2}, "111111000"},
                      GridCase{"rotationOnly", {0, 4, 0, 0, 4, 0}, "000010000"}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.label; });

TEST(MBS_GeneralBodyBodyMatrix, CreateBlockStorageKinds) {
  MBS_GeneralBodyBodyMatrix piece(3, 4, 0, 3, 4, 0);
  MBM_DenseStandAloneMatrix* old = piece.blocks[0][0];
  ASSERT_NE(old, nullptr);

  // Replacing a block has to update both blocks and blockList. The column count 99 has no effect,
  // as the diagonal kind takes its size from the rows alone.
  piece.createBlock(0, 0, "MBM_DiagonalDenseMatrix", 3, 99, 2.5);
  MBM_DenseStandAloneMatrix* diag = piece.blocks[0][0];
  EXPECT_EQ(piece.blockList[0], diag);
  EXPECT_EQ(diag->getClassName(), "MBM_DiagonalDenseMatrix");
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(diag->getValue(i, j), i == j ? 2.5 : 0.0);

  // cols is not used for the square kinds
  piece.createBlock(1, 1, "MBM_SymmetricDenseMatrix", 4, 1, 1.5);
  EXPECT_EQ(piece.blocks[1][1]->getClassName(), "MBM_SymmetricDenseMatrix");
  EXPECT_EQ(piece.blocks[1][1]->numCols, 4u);
  // All 16 entries are stored, not just one triangle, so a loop over rows times columns is valid
  // for this kind too.
  for (unsigned e = 0; e < 16; ++e) EXPECT_EQ(piece.blocks[1][1]->data[e], 1.5);

  // an unknown name gives a skew-symmetric block: value below, -value above
  piece.createBlock(1, 0, "NoSuchKind", 3, 3, 2.0);
  const double skew[3][3] = {{0, -2, -2}, {2, 0, -2}, {2, 2, 0}};
  EXPECT_EQ(piece.blockList[3], piece.blocks[1][0]);
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(piece.blocks[1][0]->getValue(i, j), skew[i][j]);

  // The size comes from the arguments and not from the group counts: this piece has zero rows and
  // columns in group 2, yet gets a 2 x 5 block there.
  piece.createBlock(2, 2, "MBM_GeneralDenseMatrix", 2, 5, -1.0);
  EXPECT_EQ(piece.blocks[2][2]->numRows, 2u);
  EXPECT_EQ(piece.blocks[2][2]->numCols, 5u);
  EXPECT_EQ(piece.blockList[8], piece.blocks[2][2]);

  // group counts stay as constructed; bad kinds change nothing
  piece.createBlock(3, 0, "MBM_GeneralDenseMatrix", 3, 3, 0.0);
  EXPECT_EQ(piece.rowsOfKind[2], 0u);
  EXPECT_EQ(piece.colsOfKind[2], 0u);
  EXPECT_EQ(piece.errorText(), "");
}

// a block of 2^32 or more entries is refused: the piece keeps no block without storage
TEST(MBS_GeneralBodyBodyMatrix, RefusedAllocationLeavesErrorAndNoBlock) {
  const char* message = "Error: No allocation of memory possible, not in Excel";
  // 70000 * 70000 is 4,900,000,000, above 2^32 = 4,294,967,296, so the count would not fit in 32
  // bits.
  MBS_GeneralBodyBodyMatrix huge(70000, 0, 0, 70000, 0, 0);
  EXPECT_EQ(huge.errorText(), message);
  for (MBM_DenseStandAloneMatrix* b : huge.blockList) EXPECT_EQ(b, nullptr);

  MBS_GeneralBodyBodyMatrix piece(3, 4, 0, 3, 4, 0);
  // The former 4 x 4 block is not kept when its replacement is refused: both pointers become null,
  // while the other blocks stay usable.
  piece.createBlock(1, 1, "MBM_GeneralDenseMatrix", 70000, 70000, 1.0);
  EXPECT_EQ(piece.errorText(), message);
  EXPECT_EQ(piece.blocks[1][1], nullptr);
  EXPECT_EQ(piece.blockList[4], nullptr);
  EXPECT_NE(piece.blocks[0][0], nullptr);

  // Block 0 has 3 * 70000 = 210,000 entries and is created; only the 70000 x 70000 block is
  // refused, so a piece with an error can still hold some blocks.
  MBS_General_CqT cqt(3, 70000, 0, 70000);
  EXPECT_EQ(cqt.errorText(), message);
  EXPECT_NE(cqt.blocks[0], nullptr);
  EXPECT_EQ(cqt.blocks[1], nullptr);
  EXPECT_EQ(cqt.blockList[1], nullptr);
}

// Deleting the translational blocks does not move the rotational one: it still starts after three
// rows and three columns, at one-based (4, 4). Null blocks get a null sub-mapper, so the mapper
// list keeps its nine positions.
TEST(MBS_GeneralBodyBodyMatrixMapperCSR3, OnlyRotationalBlockGivesOneSubMapper) {
  MBS_BodyBodyMatrixInstance instance(3, 4, 0, 3, 4, 0);
  instance.deleteBlock(0, 0);
  instance.deleteBlock(0, 1);
  instance.deleteBlock(1, 0);
  std::vector<unsigned> rows, cols;
  for (unsigned j = 0; j < 4; ++j)
    for (unsigned i = 0; i < 4; ++i) {
      rows.push_back(4 + i);
      cols.push_back(4 + j);
    }
  MBM_SparseMat_CSR3 matrix = patternOf(7, rows, cols);
  MBS_GeneralBodyBodyMatrixMapperCSR3 mapper(&instance, &matrix, 0, 0);
  for (unsigned k = 0; k < 9; ++k) EXPECT_EQ(mapper.subMappers[k] != nullptr, k == 4) << k;
}

// a pair cell at row 2, column 1 of a 20 x 20 pattern; groups (3, 4, 2) on both sides
TEST(MBS_GeneralBodyBodyMatrixMapperCSR3, MapsBlocksAtTheirGroupOffsets) {
  MBS_BodyBodyMatrixInstance instance(3, 4, 2, 3, 4, 2);
  // Indices 4 and 7 are blocks (1, 1) and (2, 1); the others go, and (0, 0) then comes back as a
  // diagonal block.
  for (unsigned k = 0; k < 9; ++k)
    if (k != 4 && k != 7) instance.deleteBlock(k / 3, k % 3);
  instance.createBlock(0, 0, "MBM_DiagonalDenseMatrix", 3, 3, 5.0);
  fillDistinct(instance.blocks[1][1], 0.0);
  fillDistinct(instance.blocks[2][1], 100.0);
  const unsigned R = 2, C = 1;

  // pattern by hand: tt diagonal, rr 4 x 4 at (R+3, C+3), fr 2 x 4 at (R+7, C+3); one-based
  std::vector<unsigned> rows, cols;
  for (unsigned i = 0; i < 3; ++i) {
    rows.push_back(R + 1 + i);
    cols.push_back(C + 1 + i);
  }
  // Six rows in one loop cover the four rotational and the two flexible ones, since both blocks
  // share their columns and their row groups are adjacent.
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      rows.push_back(R + 4 + i);
      cols.push_back(C + 4 + j);
    }
  MBM_SparseMat_CSR3 matrix = patternOf(20, rows, cols);
  MBS_GeneralBodyBodyMatrixMapperCSR3 mapper(&instance, &matrix, R, C);
  EXPECT_EQ(mapper.getClassName(), "MBS_GeneralBodyBodyMatrixMapperCSR3");
  for (unsigned k = 0; k < 9; ++k)
    EXPECT_EQ(mapper.subMappers[k] != nullptr, k == 0 || k == 4 || k == 7) << k;
  // Sub-mappers are null where the instance has no block, so each pointer is tested before use.
  // Factor 2 turns the diagonal 5.0 into the 10.0 expected below.
  for (MBM_MatrixMapper* m : mapper.subMappers) {
    if (!m) continue;
    EXPECT_TRUE(m->allPlacesFound);
    m->map(2.0);
  }
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(matrix.getValue(R + i, C + i), 10.0);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) {
      EXPECT_EQ(matrix.getValue(R + 3 + i, C + 3 + j), 2.0 * instance.blocks[1][1]->getValue(i, j));
    }
  for (unsigned i = 0; i < 2; ++i)
    for (unsigned j = 0; j < 4; ++j)
      EXPECT_EQ(matrix.getValue(R + 7 + i, C + 3 + j), 2.0 * instance.blocks[2][1]->getValue(i, j));
  // every stored value was written exactly once by the three sub-mappers
  for (unsigned p = 0; p < matrix.nnz; ++p) EXPECT_NE(matrix.values[p], -1.0) << p;
}

// ---- transposed constraint-Jacobian pieces ----

TEST(MBS_General_CqT, BlocksAndSubOffsets) {
  MBS_General_CqT piece(3, 4, 5, 2);
  EXPECT_EQ(piece.getClassName(), "MBS_General_CqT");
  ASSERT_EQ(piece.blockList.size(), 3u);
  const unsigned counts[3] = {3, 4, 5};
  for (unsigned k = 0; k < 3; ++k) {
    ASSERT_NE(piece.blocks[k], nullptr);
    EXPECT_EQ(piece.blockList[k], piece.blocks[k]);
    EXPECT_EQ(piece.blocks[k]->numRows, counts[k]);
    EXPECT_EQ(piece.blocks[k]->numCols, 2u);
  }
  // Each offset is the sum of the row counts before it: 0, then 3, then 3 + 4 = 7.
  EXPECT_EQ(piece.subOffset(0), 0u);
  EXPECT_EQ(piece.subOffset(1), 3u);
  EXPECT_EQ(piece.subOffset(2), 7u);

  MBS_General_CqT rigid(3, 4, 0, 1);
  EXPECT_EQ(rigid.blocks[2], nullptr);
  rigid.deleteBlock(0);
  EXPECT_EQ(rigid.blocks[0], nullptr);
  EXPECT_EQ(rigid.blockList[0], nullptr);
  EXPECT_EQ(rigid.rowsOfKind[0], 3u);  // the counts stay
}

TEST(MBS_General_CqT, PatternsOfInnerAndWideBlocks) {
  // inner constraint: only the rotational block, still after the three translational rows
  MBS_General_CqT inner(3, 4, 0, 1);
  inner.deleteBlock(0);
  std::vector<unsigned> rows, cols;
  // The starts are zero-based, the listed pairs one-based: first row 10 + 3 + 1 = 14, column 5 + 1
  // = 6. The 3 still counts although block 0 is deleted.
  MBS_General_CqT::appendTransposedPattern(&inner, rows, cols, 10, 5);
  EXPECT_EQ(zipped(rows, cols), (Pairs{{14, 6}, {15, 6}, {16, 6}, {17, 6}}));
  rows.clear();
  cols.clear();
  MBS_General_CqT::appendNonTransposedPattern(&inner, rows, cols, 5, 10);
  EXPECT_EQ(zipped(rows, cols), (Pairs{{6, 14}, {6, 15}, {6, 16}, {6, 17}}));

  // six equations on a translational block: 18 pairs, column by column; appended to what is there
  MBS_General_CqT wide(3, 0, 0, 6);
  rows.assign(1, 99);
  cols.assign(1, 99);
  MBS_General_CqT::appendTransposedPattern(&wide, rows, cols, 0, 2);
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows[0], 99u);
  // Rows run fastest: k = 4 gives row 1 + 4 % 3 = 2 and column 3 + 4 / 3 = 4.
  for (unsigned k = 0; k < 18; ++k) {
    EXPECT_EQ(rows[1 + k], 1 + k % 3);
    EXPECT_EQ(cols[1 + k], 3 + k / 3);
  }

  // a diagonal block lists its diagonal; a null piece lists nothing
  MBS_General_CqT diagonal(0, 4, 0, 4);
  // Only blocks[1] gets the new matrix and blockList[1] is left as deleteBlock set it, so the
  // pattern has to be read from blocks.
  diagonal.deleteBlock(1);
  diagonal.blocks[1] = new MBM_DiagonalDenseMatrix(4, 1.0);
  rows.clear();
  cols.clear();
  MBS_General_CqT::appendTransposedPattern(&diagonal, rows, cols, 0, 0);
  MBS_General_CqT::appendTransposedPattern(nullptr, rows, cols, 0, 0);
  EXPECT_EQ(zipped(rows, cols), (Pairs{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

// the blocks of a piece on storage its owner keeps: t, r, f one after the other, values and
// pattern as before; refused, with nothing changed, when the storage is short or a block is
// structured
TEST(MBS_General_CqT, PlacesItsBlocksOnStorageItIsHanded) {
  MBS_General_CqT piece(3, 4, 2, 2);
  for (unsigned k = 0; k < 3; ++k) fillDistinct(piece.blocks[k], 100.0 * k);
  std::vector<unsigned> rows, cols, placedRows, placedCols;
  MBS_General_CqT::appendTransposedPattern(&piece, rows, cols, 4, 15);
  // The values are copied out first, because placing replaces the blocks they are read from.
  std::vector<std::vector<double>> before;
  for (const MBM_DenseStandAloneMatrix* B : piece.blocks)
    before.emplace_back(B->data, B->data + B->numRows * B->numCols);

  // The blocks need 3 * 2 + 4 * 2 + 2 * 2 = 18 values, so 17 is one short and 19 leaves one over.
  // The refused call must leave the original block object in place.
  std::vector<double> storage(19, -1.0);
  const MBM_DenseStandAloneMatrix* owned = piece.blocks[0];
  EXPECT_FALSE(piece.placeBlocks(storage.data(), 17));
  EXPECT_EQ(piece.blocks[0], owned);
  ASSERT_TRUE(piece.placeBlocks(storage.data(), 19));
  // Running sums of the block sizes 6 and 8 that come before.
  const unsigned starts[3] = {0, 6, 14};
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* B = piece.blocks[k];
    EXPECT_EQ(piece.blockList[k], B);
    EXPECT_EQ(B->getClassName(), "MBM_GeneralDenseMatrix");
    EXPECT_EQ(B->data, storage.data() + starts[k]);
    EXPECT_EQ(std::vector<double>(B->data, B->data + B->numRows * B->numCols), before[k]);
  }
  MBS_General_CqT::appendTransposedPattern(&piece, placedRows, placedCols, 4, 15);
  EXPECT_EQ(zipped(placedRows, placedCols), zipped(rows, cols));
  piece.deleteBlock(2);  // the storage stays with its owner
  // The first entry of the deleted block, 200 + 10 + 1 = 211, must still be there: deleting a
  // placed block drops the block but leaves the values alone.
  EXPECT_EQ(storage[14], before[2][0]);

  MBS_General_CqT diagonal(0, 4, 0, 4);
  diagonal.deleteBlock(1);
  diagonal.blocks[1] = new MBM_DiagonalDenseMatrix(4, 1.0);
  // Size is no obstacle here, since 4 * 4 = 16 fits into 19; the refusal is due to the diagonal
  // storage alone.
  EXPECT_FALSE(diagonal.placeBlocks(storage.data(), 19));
  EXPECT_EQ(diagonal.blocks[1]->getClassName(), "MBM_DiagonalDenseMatrix");
}

// both placements of one piece with all three blocks, into patterns listed by the piece itself
TEST(MBS_General_CqT, TransposedAndNonTransposedMappers) {
  MBS_General_CqT piece(3, 4, 2, 2);
  for (unsigned k = 0; k < 3; ++k) fillDistinct(piece.blocks[k], 100.0 * k);
  // Physical indices cover 4 to 12 and constraint indices 15 and 16, so both placements fit into
  // the 20 x 20 matrices.
  const unsigned physicalStart = 4, constraintStart = 15;
  const double factor = -0.5;

  std::vector<unsigned> rows, cols;
  MBS_General_CqT::appendTransposedPattern(&piece, rows, cols, physicalStart, constraintStart);
  MBM_SparseMat_CSR3 CqT = patternOf(20, rows, cols);
  MBS_GeneralTransposedConstrainedJacobianMapperCSR3 transposed(&piece, &CqT, physicalStart,
                                                                constraintStart);
  rows.clear();
  cols.clear();
  MBS_General_CqT::appendNonTransposedPattern(&piece, rows, cols, constraintStart, physicalStart);
  MBM_SparseMat_CSR3 Cq = patternOf(20, rows, cols);
  MBS_GeneralNonTransposedConstrainedJacobianMapperCSR3 plain(&piece, &Cq, constraintStart,
                                                              physicalStart);
  for (unsigned k = 0; k < 3; ++k) {
    ASSERT_NE(transposed.subMappers[k], nullptr);
    ASSERT_NE(plain.subMappers[k], nullptr);
    EXPECT_TRUE(transposed.subMappers[k]->allPlacesFound);
    EXPECT_TRUE(plain.subMappers[k]->allPlacesFound);
    transposed.subMappers[k]->map(factor);
    plain.subMappers[k]->map(factor);
  }
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* B = piece.blocks[k];
    for (unsigned i = 0; i < B->numRows; ++i) {
      for (unsigned j = 0; j < 2; ++j) {
        // For the second row of block 2 this is 4 + 7 + 1 = 12. Its second entry, 222, must appear
        // as -111 at (12, 16) in CqT and at (16, 12) in Cq.
        const unsigned physical = physicalStart + piece.subOffset(k) + i;
        EXPECT_EQ(CqT.getValue(physical, constraintStart + j), factor * B->getValue(i, j));
        EXPECT_EQ(Cq.getValue(constraintStart + j, physical), factor * B->getValue(i, j));
      }
    }
  }
  EXPECT_EQ(CqT.nnz, 18u);
  EXPECT_EQ(Cq.nnz, 18u);
}

// the writes appended straight from a piece are those of the sub-mappers made for it, in their
// order, for general and diagonal blocks, both placements and a pattern that lacks an entry
TEST(MBS_General_CqT, AppendedWritesAreThoseOfItsSubMappers) {
  struct Case {
    const char* name;
    bool asCq;
    bool entryMissing;
  };
  const Case cases[] = {
      {"as C_q^T", false, false},
      {"as C_q", true, false},
      {"as C_q^T, one entry missing", false, true},
      {"as C_q, one entry missing", true, true},
  };
  const unsigned physicalStart = 2, constraintStart = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MBS_General_CqT piece(3, 4, 2, 3);
    piece.deleteBlock(0);
    piece.blocks[0] = new MBM_DiagonalDenseMatrix(3, 7.0);
    for (unsigned k = 1; k < 3; ++k) fillDistinct(piece.blocks[k], 100.0 * k);

    std::vector<unsigned> rows, cols;
    if (c.asCq)
      MBS_General_CqT::appendNonTransposedPattern(&piece, rows, cols, constraintStart,
                                                  physicalStart);
    else
      MBS_General_CqT::appendTransposedPattern(&piece, rows, cols, physicalStart, constraintStart);
    // Of 3 + 12 + 6 = 21 transfers the diagonal loses one and the rotational block a whole matrix
    // row: three entries as C_q^T, four as C_q, leaving 17 or 16. The later index 14 is erased
    // first, because erasing index 1 first would shift it.
    if (c.entryMissing) {
      // the last entry of the rotational block and one of the diagonal
      rows.erase(rows.begin() + 3 + 4 * 3 - 1);
      cols.erase(cols.begin() + 3 + 4 * 3 - 1);
      rows.erase(rows.begin() + 1);
      cols.erase(cols.begin() + 1);
    }
    MBM_SparseMat_CSR3 matrix = patternOf(20, rows, cols);

    MBM_MatrixMapper* subMappers[3] = {nullptr, nullptr, nullptr};
    MBS_createCqTSubMappers(&piece, &matrix, physicalStart, constraintStart, c.asCq, subMappers);
    MBS_MapTransfers byMappers;
    byMappers.append(subMappers, 3);
    const bool allFound = MBS_allPlacesFound(subMappers, 3);
    // The mappers are deleted before the comparison, so the list built from them must not refer
    // back to them.
    for (MBM_MatrixMapper* mapper : subMappers) delete mapper;

    MBS_MapTransfers direct;
    // A missing entry is reported by the return value, yet the transfers that could be placed are
    // still appended, as with the sub-mappers.
    EXPECT_EQ(direct.appendCqT(&piece, &matrix, physicalStart, constraintStart, c.asCq), allFound);
    EXPECT_EQ(allFound, !c.entryMissing);
    EXPECT_EQ(direct.sources, byMappers.sources);
    EXPECT_EQ(direct.targets, byMappers.targets);
    EXPECT_EQ(direct.values, matrix.values);
    // a row of a general block is placed whole or not at all
    if (c.entryMissing)
      EXPECT_EQ(direct.sources.size(), 3u + 4 * 3 + 2 * 3 - 1 - (c.asCq ? 4 : 3));
    else
      EXPECT_EQ(direct.sources.size(), 3u + 4 * 3 + 2 * 3);
  }
}

namespace {

// a piece that keeps its blocks' storage inside itself, of room for two 4 x 4 blocks
class RoomPiece : private MBM_GeneralBlockRoom<2, 32>, public MBS_GeneralBodyBodyMatrix {
 public:
  // The room is the first base class, so it is constructed before the matrix base that puts its
  // blocks into it, and destroyed after it. Swapping the two bases would hand over storage that
  // does not exist yet.
  RoomPiece(unsigned flex, unsigned general, unsigned symmetric)
      : MBS_GeneralBodyBodyMatrix(3, 4, flex, 3, 4, flex, general, blockRoom(), blockRoomBytes,
                                  symmetric) {}
  // Half-open range test: the address just past the room counts as outside.
  bool inside(const void* p) {
    const auto* at = static_cast<const unsigned char*>(p);
    const auto* first = static_cast<const unsigned char*>(blockRoom());
    return at >= first && at < first + blockRoomBytes;
  }
};

}  // namespace

// symmetric blocks where asked and square, general ones elsewhere; the blocks in the piece's
// room when they fit, else in an allocation of their own, with the same values
TEST(MBS_GeneralBodyBodyMatrix, SymmetricBlocksAndRoom) {
  using M = MBS_GeneralBodyBodyMatrix;
  struct Case {
    const char* label;
    // general and symmetric are masks of blockBit(row, column) values; a block in neither mask is
    // not created.
    unsigned flex, general, symmetric;
    const char* kinds;  // 9 characters, row-major: '-' none, 'g' general, 's' symmetric
    bool inRoom;
  };
  // Block (0, 1) is 3 x 4, so a symmetric request falls back to general if that mask names it too,
  // while (1, 0), asked only as symmetric, is left out. The last case asks for three blocks where
  // the room is for two.
  const Case cases[] = {
      {"tr general, rr symmetric", 0, M::blockBit(0, 1), M::blockBit(1, 1), "-g--s----", true},
      {"non-square stays general", 0, M::blockBit(0, 1), M::blockBit(0, 1), "-g-------", true},
      {"non-square not asked general", 0, 0, M::blockBit(1, 0) | M::blockBit(0, 0),
       "s--------", true},
      {"too large for the room", 2, M::blockBit(2, 2), M::blockBit(1, 1) | M::blockBit(0, 0),
       "s---s---g", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoomPiece piece(c.flex, c.general, c.symmetric);
    // Not fitting into the room is no failure; the piece then allocates for itself.
    EXPECT_FALSE(piece.allocationFailed);
    for (unsigned k = 0; k < 9; ++k) {
      MBM_DenseStandAloneMatrix* block = piece.blockList[k];
      ASSERT_EQ(block != nullptr, c.kinds[k] != '-') << k;
      if (block == nullptr) continue;
      EXPECT_EQ(block->getClassName(), c.kinds[k] == 's' ? "MBM_SymmetricDenseMatrix"
                                                           : "MBM_GeneralDenseMatrix");
      EXPECT_EQ(block->numRows, piece.rowsOfKind[k / 3]);
      EXPECT_EQ(block->numCols, piece.colsOfKind[k % 3]);
      // Tests the address of the block object itself. The blocks of a piece go into the room
      // together or not at all, so one flag per case is enough.
      EXPECT_EQ(piece.inside(block), c.inRoom);
      for (unsigned e = 0; e < block->numRows * block->numCols; ++e) EXPECT_EQ(block->data[e], 0.0);
    }
  }
}
