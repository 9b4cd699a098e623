#include "MBM_MatrixMapper.h"

#include <gtest/gtest.h>

#include <vector>

#include "MBM_DenseMatMainDiag_2_CSR3_Mapper.h"
#include "MBM_Dense_2_CSR3_Mapper.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"

namespace {

// 10 x 10 target: the full block rows 5..7 x columns 5..7, the diagonal, and neighbours left
// and right of the block in its rows; entry k holds 100 + k.
struct Target {
  std::vector<int> rows, cols;
  std::vector<double> values;

  void add(int i, int j) {
    rows.push_back(i + 1);
    cols.push_back(j + 1);
    values.push_back(100.0 + static_cast<double>(values.size()));
  }
  MBM_SparseMat_CSR3 build(bool withoutEntry66 = false) const {
    std::vector<int> r, c;
    std::vector<double> v;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (withoutEntry66 && rows[k] == 7 && cols[k] == 7) continue;
      r.push_back(rows[k]);
      c.push_back(cols[k]);
      v.push_back(values[k]);
    }
    return MBM_SparseMat_CSR3(10, 10, v, r, c);
  }
};

Target blockTarget() {
  Target t;
  for (int i = 0; i < 10; ++i)
    if (i < 5 || i > 7) t.add(i, i);
  for (int i = 5; i < 8; ++i) {
    t.add(i, 4);
    for (int j = 5; j < 8; ++j) t.add(i, j);
    t.add(i, 8);
  }
  return t;
}

// A 3 x 3 window (leading dimension 4) of a 4 x 5 matrix; window (r, c) = 1 + r + 3 c.
struct Block {
  MBM_GeneralDenseMatrix base{4, 5, -1.0};
  MBM_GDSubM_of_GDM window{3, 3, 1, 2, base};
  Block() {
    for (unsigned r = 0; r < 3; ++r)
      for (unsigned c = 0; c < 3; ++c) window.setValue(r, c, 1.0 + r + 3.0 * c);
  }
};

// Every target value outside rows 5..7 x columns 5..7 keeps its initial value.
void expectOutsideUntouched(const MBM_SparseMat_CSR3& a, const MBM_SparseMat_CSR3& before) {
  for (unsigned i = 0; i < 10; ++i)
    for (unsigned j = 0; j < 10; ++j)
      if (i < 5 || i > 7 || j < 5 || j > 7) {
        EXPECT_EQ(a.getValue(i, j), before.getValue(i, j)) << i << " " << j;
      }
}

TEST(MBM_MatrixMapper, WholeBlockAssignsFactorTimesTheBlock) {
  const Target t = blockTarget();
  const MBM_SparseMat_CSR3 before = t.build();
  for (bool transposed : {false, true}) {
    Block b;
    MBM_SparseMat_CSR3 a = t.build();
    MBM_Dense_2_CSR3_Mapper mapper(b.window, a, 5, 5, transposed);
    EXPECT_TRUE(mapper.allPlacesFound);
    EXPECT_EQ(mapper.places.size(), 3u);
    // twice the same factor: assigned, not accumulated
    mapper.map(2.0);
    mapper.map(2.0);
    for (unsigned r = 0; r < 3; ++r) {
      for (unsigned c = 0; c < 3; ++c) {
        const double expected = 2.0 * (1.0 + r + 3.0 * c);
        EXPECT_EQ(transposed ? a.getValue(5 + c, 5 + r) : a.getValue(5 + r, 5 + c), expected)
            << transposed;
      }
    }
    expectOutsideUntouched(a, before);
    mapper.map(0.0);
    for (unsigned r = 5; r < 8; ++r)
      for (unsigned c = 5; c < 8; ++c) EXPECT_EQ(a.getValue(r, c), 0.0);
  }
}

TEST(MBM_MatrixMapper, MainDiagonalWritesOnlyTheDiagonal) {
  // 4 x 4 block onto target entries (2 + i, 3 + i), with neighbours in the same rows
  std::vector<int> rows, cols;
  std::vector<double> values;
  for (int i = 0; i < 4; ++i) {
    for (int j : {i + 2, i + 3, i + 4}) {
      rows.push_back(i + 3);
      cols.push_back(j + 1);
      values.push_back(50.0);
    }
  }
  MBM_SparseMat_CSR3 a(8, 8, values, rows, cols);
  MBM_GeneralDenseMatrix block(4, 4, 9.0);
  for (unsigned i = 0; i < 4; ++i) block.setValue(i, i, 1.0 + i);
  MBM_DenseMatMainDiag_2_CSR3_Mapper mapper(block, a, 2, 3);
  EXPECT_TRUE(mapper.allPlacesFound);
  EXPECT_FALSE(mapper.transposed);
  mapper.map(-1.0);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(a.getValue(2 + i, 3 + i), -(1.0 + i));
    EXPECT_EQ(a.getValue(2 + i, 2 + i), 50.0);
    EXPECT_EQ(a.getValue(2 + i, 4 + i), 50.0);
  }
}

TEST(MBM_MatrixMapper, MissingPatternEntriesAreFoundAtConstructionAndSkipped) {
  const Target t = blockTarget();
  const MBM_SparseMat_CSR3 before = t.build(true);
  Block b;

  // target row 6 lacks column 6: block row 1 has no place
  MBM_SparseMat_CSR3 a = t.build(true);
  MBM_Dense_2_CSR3_Mapper mapper(b.window, a, 5, 5, false);
  EXPECT_FALSE(mapper.allPlacesFound);
  EXPECT_EQ(mapper.places[1], nullptr);
  mapper.map(1.0);
  EXPECT_EQ(a.getValue(5, 7), 7.0);
  EXPECT_EQ(a.getValue(7, 5), 3.0);
  for (unsigned j : {4u, 5u, 7u, 8u}) EXPECT_EQ(a.getValue(6, j), before.getValue(6, j));

  // columns beyond the end of a row, and a row beyond the matrix
  MBM_Dense_2_CSR3_Mapper offTheEnd(b.window, a, 7, 8, false);
  EXPECT_FALSE(offTheEnd.allPlacesFound);
  offTheEnd.map(1.0);
  EXPECT_EQ(a.getValue(8, 8), before.getValue(8, 8));
  EXPECT_EQ(a.getValue(9, 9), before.getValue(9, 9));

  MBM_GeneralDenseMatrix square(3, 3, 4.0);
  MBM_DenseMatMainDiag_2_CSR3_Mapper diagonal(square, a, 5, 5);
  EXPECT_FALSE(diagonal.allPlacesFound);
  diagonal.map(1.0);
  EXPECT_EQ(a.getValue(5, 5), 4.0);
  EXPECT_EQ(a.getValue(7, 7), 4.0);
  EXPECT_EQ(a.getValue(6, 7), before.getValue(6, 7));
}

// The transfers listed by a mapper, applied with a factor, write what its map writes: the
// same places with the same values, skipping places the pattern lacks.
TEST(MBM_MatrixMapper, TransfersAreTheWritesOfMap) {
  const Target t = blockTarget();
  Block b;
  MBM_GeneralDenseMatrix square(3, 3, 4.0);
  for (unsigned i = 0; i < 3; ++i) square.setValue(i, i, 1.0 + i);
  for (bool withoutEntry66 : {false, true}) {
    for (int which = 0; which < 3; ++which) {
      MBM_SparseMat_CSR3 mapped = t.build(withoutEntry66);
      MBM_SparseMat_CSR3 transferred = t.build(withoutEntry66);
      auto mapperOf = [&](MBM_SparseMat_CSR3& a) -> MBM_MatrixMapper* {
        if (which == 2) return new MBM_DenseMatMainDiag_2_CSR3_Mapper(square, a, 5, 5);
        return new MBM_Dense_2_CSR3_Mapper(b.window, a, 5, 5, which == 1);
      };
      MBM_MatrixMapper* byMap = mapperOf(mapped);
      MBM_MatrixMapper* byTransfers = mapperOf(transferred);
      byMap->map(-3.0);
      std::vector<const double*> sources;
      std::vector<double*> targets;
      byTransfers->appendTransfers(sources, targets);
      ASSERT_EQ(sources.size(), targets.size());
      // without (6, 6) a dense mapper loses the whole target row 6, a diagonal one that entry
      const std::size_t all = which == 2 ? 3u : 9u;
      const std::size_t lost = withoutEntry66 ? (which == 2 ? 1u : 3u) : 0u;
      EXPECT_EQ(targets.size(), all - lost) << which;
      for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = -3.0 * *sources[i];
      for (unsigned i = 0; i < 10; ++i)
        for (unsigned j = 0; j < 10; ++j)
          EXPECT_EQ(transferred.getValue(i, j), mapped.getValue(i, j))
              << which << " " << withoutEntry66 << " " << i << " " << j;
      delete byMap;
      delete byTransfers;
    }
  }
}

}  // namespace

TEST(MBM_MatrixMapper, TallBlocksAndCopiesKeepTheirPlaces) {
  // a 6 x 2 block, (r, c) = 1 + r + 6 c, onto a full 7 x 7 target at (1, 0), and its transpose
  // at (0, 1): six places, more than a mapper holds in itself
  std::vector<int> rows, cols;
  std::vector<double> values;
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      rows.push_back(i);
      cols.push_back(j);
      values.push_back(0.0);
    }
  }
  MBM_GeneralDenseMatrix block(6, 2);
  for (unsigned r = 0; r < 6; ++r)
    for (unsigned c = 0; c < 2; ++c) block.setValue(r, c, 1.0 + r + 6.0 * c);
  for (bool transposed : {false, true}) {
    MBM_SparseMat_CSR3 a(7, 7, values, rows, cols);
    MBM_Dense_2_CSR3_Mapper mapper(block, a, transposed ? 0 : 1, transposed ? 1 : 0, transposed);
    ASSERT_TRUE(mapper.allPlacesFound);
    EXPECT_EQ(mapper.places.size(), transposed ? 2u : 6u);
    MBM_Dense_2_CSR3_Mapper copy(mapper);
    MBM_Dense_2_CSR3_Mapper assigned(block, a, 0, 0, false);
    assigned = mapper;
    for (MBM_Dense_2_CSR3_Mapper* m : {&mapper, &copy, &assigned}) {
      for (int k = 0; k < 49; ++k) a.values[k] = 0.0;
      m->map(2.0);
      for (unsigned r = 0; r < 6; ++r) {
        for (unsigned c = 0; c < 2; ++c) {
          const double value = transposed ? a.getValue(c, 1 + r) : a.getValue(1 + r, c);
          EXPECT_EQ(value, 2.0 * (1.0 + r + 6.0 * c)) << transposed << " " << r << " " << c;
        }
      }
    }
  }
}
