/*
 * Checks that small arrays taken from a shared pool, larger ones from the heap and blocks made
 * together in one allocation do not disturb each other. The tests stamp arrays with known numbers,
 * free or resize some of them, let others take the room and then look for the numbers again. An
 * array handed out twice, or written past its end, shows up as a changed element. Matrices and
 * vectors draw on the same pool, also from several threads at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GDSubM_of_GDM.h"
#include "MBM_GeneralBlockStorage.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SmallArrayPool.h"
#include "MBM_SymmetricDenseMatrix.h"

namespace {

// every element of m := seed + k, k its position in the array
void stamp(MBM_DenseStandAloneMatrix& m, double seed) {
  for (unsigned k = 0; k < m.numRows * m.numCols; ++k) m.data[k] = seed + k;
}

// A missing array counts as a failure, not as a crash. Exact comparison works because the seeds
// are whole numbers or sums that doubles represent exactly.
bool holds(const MBM_DenseStandAloneMatrix& m, double seed) {
  if (!m.data) return false;
  for (unsigned k = 0; k < m.numRows * m.numCols; ++k)
    if (m.data[k] != seed + k) return false;
  return true;
}

struct Shape {
  unsigned rows, cols;
};

// pooled lengths of every class, both ends of the pool, and heap arrays beside them
const Shape shapes[] = {{1, 1}, {3, 1}, {4, 1}, {3, 3}, {3, 4}, {4, 3},
                        {4, 4}, {1, 16}, {2, 8}, {17, 1}, {5, 5}};

}  // namespace

TEST(MBM_SmallArrayPool, ArraysOfLiveMatricesNeverOverlap) {
  // interleaved shapes, every third freed and its room taken by other shapes
  std::vector<std::unique_ptr<MBM_GeneralDenseMatrix>> live;
  std::vector<double> seeds;
  double seed = 0.0;
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 2000; ++k) {
      // Adding round shifts the sequence of shapes, so the room freed in one round is asked for in
      // a different order of lengths in the next.
      const Shape& s = shapes[(k + round) % (sizeof(shapes) / sizeof(shapes[0]))];
      live.push_back(std::make_unique<MBM_GeneralDenseMatrix>(s.rows, s.cols));
      ASSERT_NE(live.back()->data, nullptr);
      if (s.rows * s.cols <= MBM_pooledArrayMax) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(live.back()->data) % 16, 0u);
      }
      stamp(*live.back(), seed);
      seeds.push_back(seed);
      // The largest shape has 25 elements, so steps of 100 keep the numbers of any two matrices
      // apart and a foreign write cannot go unnoticed.
      seed += 100.0;
    }
    // Round 0 frees indices 0, 3, 6 and so on, round 1 starts at 1, round 2 at 2. The emptied
    // pointers stay in live, which keeps its indices in step with seeds.
    for (std::size_t k = round; k < live.size(); k += 3) live[k].reset();
    for (std::size_t k = 0; k < live.size(); ++k) {
      if (!live[k]) continue;
      EXPECT_TRUE(holds(*live[k], seeds[k])) << "matrix " << k << " round " << round;
    }
  }
}

TEST(MBM_SmallArrayPool, ReallocationCopiesAndPlacementMoveBetweenPoolAndHeap) {
  MBM_GeneralDenseMatrix keep(4, 4);
  stamp(keep, 7.0);

  MBM_GeneralDenseMatrix m(3, 3);
  stamp(m, 1.0);
  MBM_GeneralDenseMatrix copy(m);
  EXPECT_TRUE(holds(copy, 1.0));
  ASSERT_TRUE(m.allocate(6, 6, 0.0));  // pooled -> heap
  stamp(m, 2.0);
  ASSERT_TRUE(m.allocate(2, 2));  // heap -> pooled
  stamp(m, 3.0);
  m = keep;  // pooled -> other pooled length
  EXPECT_TRUE(holds(m, 7.0));
  m.transpose();
  // keep holds 7 + k, and element (0, 1) of a 4 x 4 matrix is at position 4. After the transpose
  // its 11 stands at position 1.
  EXPECT_EQ(m.data[1], 11.0);

  std::vector<double> storage(16, 0.0);
  // From here m uses an array it does not own. storage is declared after m and so is destroyed
  // before it, which means the destructor of m must leave this array alone.
  m.placeArray(storage.data());  // the pooled array goes back
  EXPECT_EQ(m.data, storage.data());
  // Asks for 16 elements, the length m has just given back. If that array were still in use
  // elsewhere, copy or keep would change.
  MBM_SymmetricDenseMatrix other(4, 0.5);
  EXPECT_TRUE(holds(copy, 1.0));
  EXPECT_TRUE(holds(keep, 7.0));
  EXPECT_EQ(other.data[15], 0.5);
}

TEST(MBM_SmallArrayPool, VectorsShareThePoolWithMatrices) {
  // pooled and heap vectors between pooled matrices, resized by assignment both ways
  MBM_GeneralDenseMatrix block(3, 3);
  stamp(block, 1.0);
  MBM_DenseStandAloneVector a(3, 2.0), b(7, 3.0), big(17, 4.0);
  MBM_GeneralDenseMatrix other(4, 1);
  stamp(other, 5.0);
  a = big;  // pooled -> heap
  b = MBM_DenseStandAloneVector(16, 6.0);  // pooled -> other pooled length
  big = MBM_DenseStandAloneVector(2, 7.0);  // heap -> pooled
  MBM_DenseStandAloneVector copy(b);
  EXPECT_TRUE(a.size == 17 && a.data[16] == 4.0);
  EXPECT_TRUE(b.size == 16 && b.data[15] == 6.0 && copy.data[15] == 6.0);
  EXPECT_TRUE(big.size == 2 && big.data[1] == 7.0);
  EXPECT_TRUE(holds(block, 1.0));
  EXPECT_TRUE(holds(other, 5.0));
}

TEST(MBM_SmallArrayPool, ObjectsOfDifferentSizesComeAndGo) {
  // blocks, windows onto them and vector views, each freed through its base class
  MBM_DenseStandAloneVector whole(4000, 0.0);
  std::vector<std::unique_ptr<MBM_Matrix>> matrices;
  std::vector<std::unique_ptr<MBM_Vector>> vectors;
  // Each pass appends two entries to both containers: block 2k and its window 2k + 1, vector view
  // 2k and own vector 2k + 1. The views of 4 elements at 4k use up the 4000 of whole exactly.
  for (unsigned k = 0; k < 1000; ++k) {
    auto* block = new MBM_GeneralDenseMatrix(4, 4);
    stamp(*block, 16.0 * k);
    matrices.emplace_back(block);
    matrices.emplace_back(new MBM_GDSubM_of_GDM(2, 2, 1, 1, *block));
    vectors.emplace_back(new MBM_DenseSubVector(4, 4 * k, whole));
    vectors.emplace_back(new MBM_DenseStandAloneVector(3, 1.0 * k));
    // Every third pass drops the window and the vector view but keeps their empty slots, so the
    // index arithmetic of the checking loop still holds.
    if (k % 3 == 0) {
      matrices[matrices.size() - 1].reset();
      vectors[vectors.size() - 2].reset();
    }
  }
  for (unsigned k = 0; k < 1000; ++k) {
    const auto& block = static_cast<const MBM_GeneralDenseMatrix&>(*matrices[2 * k]);
    EXPECT_TRUE(holds(block, 16.0 * k)) << k;
    if (matrices[2 * k + 1]) {
      // Window element (1, 1) is block element (2, 2), at position 2 + 2 * 4 = 10.
      EXPECT_EQ(matrices[2 * k + 1]->getValue(1, 1), 16.0 * k + 10.0);
    }
    if (vectors[2 * k]) {
      EXPECT_EQ(static_cast<MBM_DenseSubVector&>(*vectors[2 * k]).data, whole.data + 4 * k);
    }
    EXPECT_EQ(static_cast<MBM_DenseStandAloneVector&>(*vectors[2 * k + 1]).data[2], 1.0 * k);
  }
}

TEST(MBM_SmallArrayPool, ThreadsTakeAndGiveBackAtOnce) {
  auto work = [](double base, bool* intact) {
    std::vector<std::unique_ptr<MBM_GeneralDenseMatrix>> mine;
    for (int k = 0; k < 3000; ++k) {
      // k % 4 from 0 to 3 gives 3 x 1, 4 x 2, 3 x 3 and 4 x 4, so lengths 3, 8, 9 and 16
      // alternate.
      mine.push_back(std::make_unique<MBM_GeneralDenseMatrix>(3 + k % 2, 1 + k % 4));
      stamp(*mine.back(), base + k);
      // Frees at half the pace of taking: k = 1 frees entry 0, k = 3 entry 1, k = 2999 entry 1499.
      // The later half stays alive for the check.
      if (k % 2 == 1) mine[k / 2].reset();
    }
    for (std::size_t k = 0; k < mine.size(); ++k)
      if (mine[k] && !holds(*mine[k], base + static_cast<double>(k))) *intact = false;
  };
  // Each thread writes only its own flag, and the flags are read after the joins, so they need no
  // lock.
  bool intact[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, 1.0e6 * t, &intact[t]);
  for (std::thread& t : threads) t.join();
  for (bool ok : intact) EXPECT_TRUE(ok);
}

// blocks made in one allocation: zero-filled, apart from each other, one given an array of its
// own frees it when released, blocks made elsewhere are deleted; nothing is made for a second
// set, no blocks, a dimension 0 or an element count past 32 bits
TEST(MBM_GeneralBlockStorage, BlocksMadeTogetherAndRefusedSets) {
  const unsigned rows[] = {3, 3, 4, 4, 1}, cols[] = {3, 4, 3, 4, 1};
  MBM_DenseStandAloneMatrix* blocks[5] = {};
  // create hands out the blocks through these addresses, so the caller's pointers may lie
  // anywhere.
  MBM_DenseStandAloneMatrix** slots[5];
  for (unsigned k = 0; k < 5; ++k) slots[k] = &blocks[k];
  MBM_GeneralBlockStorage storage;
  ASSERT_TRUE(storage.create(5, rows, cols, slots));
  for (unsigned k = 0; k < 5; ++k) {
    ASSERT_NE(blocks[k], nullptr);
    EXPECT_TRUE(storage.holds(blocks[k]));
    EXPECT_EQ(blocks[k]->getClassName(), "MBM_GeneralDenseMatrix");
    EXPECT_EQ(blocks[k]->numRows, rows[k]);
    EXPECT_EQ(blocks[k]->numCols, cols[k]);
    for (unsigned e = 0; e < rows[k] * cols[k]; ++e) EXPECT_EQ(blocks[k]->data[e], 0.0);
  }
  for (unsigned k = 0; k < 5; ++k) stamp(*blocks[k], 100.0 * k);
  for (unsigned k = 0; k < 5; ++k) EXPECT_TRUE(holds(*blocks[k], 100.0 * k)) << k;

  // The block now has 36 elements of its own beside its share of the common allocation. Releasing
  // it must free that array and leave the other blocks intact, as the check on blocks[4] shows.
  ASSERT_TRUE(blocks[1]->allocate(6, 6));
  stamp(*blocks[1], 7.0);
  storage.release(blocks[1]);
  MBM_DenseStandAloneMatrix* alone = new MBM_GeneralDenseMatrix(2, 2);
  EXPECT_FALSE(storage.holds(alone));
  storage.release(alone);
  storage.release(nullptr);
  EXPECT_TRUE(holds(*blocks[4], 400.0));

  MBM_DenseStandAloneMatrix* untouched = nullptr;
  MBM_DenseStandAloneMatrix** one[] = {&untouched};
  const unsigned three[] = {3}, zero[] = {0}, wide[] = {70000};
  EXPECT_FALSE(storage.create(1, three, three, one));
  MBM_GeneralBlockStorage fresh;
  EXPECT_FALSE(fresh.create(0, three, three, one));
  EXPECT_FALSE(fresh.create(1, zero, three, one));
  // 70000 * 70000 is 4.9e9, above 2^32 = 4294967296.
  EXPECT_FALSE(fresh.create(1, wide, wide, one));
  EXPECT_EQ(untouched, nullptr);
  EXPECT_FALSE(fresh.holds(blocks[0]));
  // Index 1 is left out because that block was already released above.
  for (unsigned k : {0u, 2u, 3u, 4u}) storage.release(blocks[k]);
}

// blocks made in a room of the caller when they fit (and released there, the room not freed),
// on the heap when not; values given elsewhere are zeroed and used in order, the room then
// holding the objects only; symmetric blocks mirror their writes, non-square ones are refused
TEST(MBM_GeneralBlockStorage, RoomValuesElsewhereAndSymmetricBlocks) {
  const unsigned rows[] = {3, 4}, cols[] = {4, 4};
  MBM_DenseStandAloneMatrix* blocks[2] = {};
  MBM_DenseStandAloneMatrix** slots[] = {&blocks[0], &blocks[1]};
  const auto inside = [](const void* p, const void* room, std::size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(p);
    const auto* first = static_cast<const unsigned char*>(room);
    return at >= first && at < first + bytes;
  };
  // 28 is 3 * 4 + 4 * 4, the elements of both blocks. With 0 the size covers the two objects
  // alone.
  constexpr std::size_t fullBytes = MBM_GeneralBlockStorage::bytesFor(2, 28);
  constexpr std::size_t objectBytes = MBM_GeneralBlockStorage::bytesFor(2, 0);

  struct Case {
    const char* label;
    std::size_t roomBytes;
    bool valuesElsewhere;
    bool inRoom;
  };
  // One byte too few is no error: create still succeeds and makes the blocks outside the room,
  // which inRoom = false expects.
  const Case cases[] = {{"fits", fullBytes, false, true},
                        {"one byte short", fullBytes - 1, false, false},
                        {"objects only", objectBytes, true, true},
                        {"objects only, short", objectBytes - 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    alignas(MBM_GeneralDenseMatrix) unsigned char room[fullBytes];
    // Starting from 7 makes the later check for zeros prove that create cleared the caller's
    // array.
    double values[28];
    for (double& v : values) v = 7.0;
    {
      MBM_GeneralBlockStorage storage;
      // Bit k of the last argument makes block k symmetric: 0b10 picks the 4 x 4 block. The
      // refused call at the end sets bit 0 for a 3 x 4 block.
      ASSERT_TRUE(storage.create(2, rows, cols, slots, room, c.roomBytes,
                                 c.valuesElsewhere ? values : nullptr, 0b10));
      for (unsigned k = 0; k < 2; ++k) {
        EXPECT_TRUE(storage.holds(blocks[k]));
        EXPECT_EQ(inside(blocks[k], room, sizeof room), c.inRoom);
        for (unsigned e = 0; e < rows[k] * cols[k]; ++e) EXPECT_EQ(blocks[k]->data[e], 0.0);
      }
      if (c.valuesElsewhere) {
        EXPECT_EQ(blocks[0]->data, values);
        EXPECT_EQ(blocks[1]->data, values + 12);
      } else {
        EXPECT_FALSE(inside(blocks[0]->data, values, sizeof values));
        EXPECT_EQ(blocks[1]->data, blocks[0]->data + 12);
      }
      EXPECT_EQ(blocks[0]->getClassName(), "MBM_GeneralDenseMatrix");
      EXPECT_EQ(blocks[1]->getClassName(), "MBM_SymmetricDenseMatrix");
      blocks[1]->setValue(0, 3, 2.5);
      EXPECT_EQ(blocks[1]->getValue(3, 0), 2.5);
      storage.release(blocks[0]);
      storage.release(blocks[1]);
    }
    // the values stay the caller's after the storage has gone
    if (c.valuesElsewhere) {
      // Element (0, 3) of the second block: 12 values of the first block come before it, then
      // three columns of 4, which makes index 24.
      EXPECT_EQ(values[12 + 3 * 4], 2.5);
    }
  }

  MBM_DenseStandAloneMatrix* untouched = nullptr;
  MBM_DenseStandAloneMatrix** one[] = {&untouched};
  const unsigned three[] = {3}, four[] = {4};
  MBM_GeneralBlockStorage refused;
  EXPECT_FALSE(refused.create(1, three, four, one, nullptr, 0, nullptr, 0b1));
  EXPECT_EQ(untouched, nullptr);
}
