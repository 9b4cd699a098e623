// The transfer lists' maps against their definition values[targets[i]] = f * *sources[i].
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MBS_PieceMapperUtil.h"

namespace {

struct Case {
  const char* name;
  std::vector<unsigned> sourceIndices;
  bool inRuns;
};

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
    std::vector<double> valuesA(2 * n + 1, -1.0), valuesB(2 * n + 1, -1.0);
    MBS_MapTransfers a, b;
    a.values = valuesA.data();
    b.values = valuesB.data();
    for (std::size_t i = 0; i < n; ++i) {
      a.sources.push_back(source + c.sourceIndices[i]);
      b.sources.push_back(source + c.sourceIndices[i]);
      // targets out of order and apart, the last one first
      a.targets.push_back(static_cast<unsigned>(2 * (n - 1 - i)));
      b.targets.push_back(static_cast<unsigned>((3 * i) % (2 * n + 1)));
    }
    a.shrink();
    b.shrink();
    EXPECT_EQ(!a.runs.empty(), c.inRuns);

    std::vector<double> expectedA = valuesA, expectedB = valuesB;
    for (std::size_t i = 0; i < n; ++i) {
      expectedA[a.targets[i]] = 2.5 * *a.sources[i];
      expectedB[b.targets[i]] = -0.75 * *b.sources[i];
    }
    a.map(2.5);
    EXPECT_EQ(valuesA, expectedA);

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
  EXPECT_EQ(t.blocks.size(), 4u);
  std::vector<double> expected = values;
  for (std::size_t i = 0; i < sources.size(); ++i) expected[targets[i]] = 1.5 * source[sources[i]];
  t.map(1.5);
  EXPECT_EQ(values, expected);
}
