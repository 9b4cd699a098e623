// The transfer lists' maps against their definition values[targets[i]] = f * *sources[i].
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MBS_PieceMapperUtil.h"

namespace {

// The indices pick from a source array of twelve values and may repeat. inRuns says whether
// shrink() must leave a non-empty runs list, which neither the scattered nor the empty case may
// have.
struct Case {
  const char* name;
  std::vector<unsigned> sourceIndices;
  bool inRuns;
};

// The transfers keep raw pointers into source and values, so both arrays must outlive t. shrink()
// is called once both lists are complete.
void fill(MBS_MapTransfers* t, double* values, const double* source,
          const std::vector<unsigned>& sourceIndices, const std::vector<unsigned>& targets) {
  t->values = values;
  for (unsigned i : sourceIndices) t->sources.push_back(source + i);
  t->targets = targets;
  t->shrink();
}

}  // namespace

TEST(MBS_MapTransfers, MapsAndPairedMapsWriteEachSourceScaledToItsTargets) {
  const std::vector<Case> cases = {
      {"one run", {0, 1, 2, 3, 4, 5, 6}, true},
      {"runs, a single source and a repeated one", {3, 4, 5, 6, 0, 1, 9, 9, 10, 11, 2}, true},
      {"scattered sources", {5, 0, 7, 2, 9, 4}, false},
      {"none", {}, false}};
  double source[12];
  for (unsigned i = 0; i < 12; ++i) source[i] = 0.1 * i - 0.35;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.sourceIndices.size();
    // With 2n + 1 slots for n transfers some slots stay at -1, so a write to a wrong place shows
    // up, and the empty case still has one slot to compare.
    std::vector<double> valuesA(2 * n + 1, -1.0), valuesB(2 * n + 1, -1.0);
    MBS_MapTransfers a, b;
    a.values = valuesA.data();
    b.values = valuesB.data();
    for (std::size_t i = 0; i < n; ++i) {
      a.sources.push_back(source + c.sourceIndices[i]);
      b.sources.push_back(source + c.sourceIndices[i]);
      // targets out of order and apart, the last one first
      a.targets.push_back(static_cast<unsigned>(2 * (n - 1 - i)));
      // Targets may repeat here: with n = 7 the modulus is 15, so i = 5 and i = 6 land on slots 0
      // and 3 again. The later transfer must win, which holds only if the writes keep list order.
      b.targets.push_back(static_cast<unsigned>((3 * i) % (2 * n + 1)));
    }
    a.shrink();
    b.shrink();
    EXPECT_EQ(!a.runs.empty(), c.inRuns);

    // The expected values follow the definition in list order with the same single product per
    // entry, so the doubles can be compared exactly.
    std::vector<double> expectedA = valuesA, expectedB = valuesB;
    for (std::size_t i = 0; i < n; ++i) {
      expectedA[a.targets[i]] = 2.5 * *a.sources[i];
      expectedB[b.targets[i]] = -0.75 * *b.sources[i];
    }
    a.map(2.5);
    EXPECT_EQ(valuesA, expectedA);

    // Without this reset a pair mapping that skipped a would still pass on the values left by
    // a.map(). valuesB needs none, since only a has been mapped so far.
    std::fill(valuesA.begin(), valuesA.end(), -1.0);
    ASSERT_TRUE(MBS_haveSameSources(a, b));
    MBS_mapTransferPair(a, 2.5, b, -0.75);
    EXPECT_EQ(valuesA, expectedA);
    EXPECT_EQ(valuesB, expectedB);
  }
}

TEST(MBS_MapTransfers, BlocksOfConsecutiveSourcesAndTargetsMapAsTheList) {
  double source[16];
  for (unsigned i = 0; i < 16; ++i) source[i] = 0.3 * i - 1.1;
  // one run of sixteen sources in two blocks (the targets break after seven), then two single
  // transfers
  const std::vector<unsigned> sources = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                         9, 10, 11, 12, 13, 14, 15, 3, 2};
  std::vector<unsigned> targets;
  for (unsigned i = 0; i < 7; ++i) targets.push_back(20 + i);
  for (unsigned i = 0; i < 9; ++i) targets.push_back(2 + i);
  targets.push_back(40);
  targets.push_back(41);
  std::vector<double> values(50, -1.0);
  MBS_MapTransfers t;
  fill(&t, values.data(), source, sources, targets);
  // Sources 0 to 6 go to 20 to 26 and 7 to 15 go to 2 to 10, which makes two blocks. The last two
  // transfers stay apart although 40 and 41 are neighbours, because their sources fall from 3 to
  // 2.
  EXPECT_EQ(t.blocks.size(), 4u);
  std::vector<double> expected = values;
  for (std::size_t i = 0; i < sources.size(); ++i) expected[targets[i]] = 1.5 * source[sources[i]];
  t.map(1.5);
  EXPECT_EQ(values, expected);
}

// Released for a use, transfers still map as before that way: on their own with blocks, with
// runs or with the plain list, and as the first or second set of a pair; a second set whose
// runs map to consecutive targets keeps one target per run.
TEST(MBS_MapTransfers, ReleasedTransfersMapAsBeforeForTheirUse) {
  struct ReleaseCase {
    const char* name;
    std::vector<unsigned> sources;
    std::vector<unsigned> targets;
    // the second set's targets, 19 - t of the first's when empty
    std::vector<unsigned> secondTargets;
    // True when the release must leave the second set one target per run. Sources 0-3 and 5-7 are
    // two runs; targets 12-15 and 2-4 rise with them, while 2, 3, 5 break the last.
    bool secondByRuns;
  };
  const std::vector<ReleaseCase> cases = {
      {"blocks", {0, 1, 2, 3, 4, 5, 6, 7}, {10, 11, 12, 13, 14, 15, 16, 17}, {}, false},
      {"runs", {0, 1, 2, 3, 4, 5, 6, 7}, {17, 3, 11, 5, 9, 1, 13, 7}, {}, false},
      {"runs, the second's targets consecutive in each",
       {0, 1, 2, 3, 5, 6, 7},
       {17, 3, 11, 5, 9, 1, 13},
       {12, 13, 14, 15, 2, 3, 4},
       true},
      {"runs, the second's targets broken in the last",
       {0, 1, 2, 3, 5, 6, 7},
       {17, 3, 11, 5, 9, 1, 13},
       {12, 13, 14, 15, 2, 3, 5},
       false},
      {"scattered", {6, 0, 4, 2, 7, 1}, {2, 4, 6, 8, 10, 12}, {}, false}};
  double source[8];
  for (unsigned i = 0; i < 8; ++i) source[i] = 0.7 * i - 2.3;
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> values(20, -1.0), pairValues(20, -1.0);
    MBS_MapTransfers alone, first, second;
    fill(&alone, values.data(), source, c.sources, c.targets);
    fill(&first, values.data(), source, c.sources, c.targets);
    std::vector<unsigned> otherTargets = c.secondTargets;
    // Mirroring keeps the targets distinct and within the 20 slots: 17 becomes 2. It also turns
    // rising targets into falling ones, so the second set of the "blocks" case has no consecutive
    // targets.
    if (otherTargets.empty())
      for (unsigned t : c.targets) otherTargets.push_back(19 - t);
    fill(&second, pairValues.data(), source, c.sources, otherTargets);
    // The reference results come from the same objects before their release, so the test compares
    // the two states and not the values against the definition.
    alone.map(1.5);
    const std::vector<double> expectedAlone = values;
    std::fill(values.begin(), values.end(), -1.0);
    MBS_mapTransferPair(first, 2.5, second, -0.5);
    const std::vector<double> expectedFirst = values, expectedSecond = pairValues;

    alone.release(MBS_MapTransfers::alone);
    first.release(MBS_MapTransfers::firstOfPair);
    second.release(MBS_MapTransfers::secondOfPair);
    EXPECT_EQ(second.targets.empty(), c.secondByRuns);
    EXPECT_EQ(second.runTargets.empty(), !c.secondByRuns);
    // alone and first write to the same array, so it is reset before each mapping; otherwise the
    // values of an earlier one could hide a missing write.
    std::fill(values.begin(), values.end(), -1.0);
    alone.map(1.5);
    EXPECT_EQ(values, expectedAlone);
    std::fill(values.begin(), values.end(), -1.0);
    std::fill(pairValues.begin(), pairValues.end(), -1.0);
    MBS_mapTransferPair(first, 2.5, second, -0.5);
    EXPECT_EQ(values, expectedFirst);
    EXPECT_EQ(pairValues, expectedSecond);
  }
}
