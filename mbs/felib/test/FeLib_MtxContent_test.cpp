/*
 * Checks how the content of an MTX file is held: its empty start, the mode shapes assembled from
 * separate translation and rotation tables, and deep copies. Nodes have to be in the container
 * before buildModeShapes runs, since the tables are matched against the node count; the call then
 * sets up the modes, the node subset and the label mapper together.
 */
#include "FeLib_MtxContent.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// content with nodes labelled 12, 7 and 20 and two modes over them
std::unique_ptr<FeLib_MtxContent> makeContent() {
  auto content = std::make_unique<FeLib_MtxContent>();
  for (uint32_t label : {12u, 7u, 20u}) {
    auto* node = new FeLib_FeNode();
    node->label = label;
    node->x = label;
    for (bool& flag : node->dofFlags) flag = true;
    node->numActiveDofs = 6;
    content->nodeContainer->addNode(node);
  }
  // S has one row per mode with its frequency. T and R have a row per axis and a column per node
  // and mode: 3 nodes * 2 modes = 6.
  MBM_GeneralDenseMatrix S(2, 1), T(3, 6), R(3, 6);
  S.setValue(0, 0, 1.5);
  S.setValue(1, 0, 4.0);
  for (unsigned d = 0; d < 3; ++d)
    for (unsigned c = 0; c < 6; ++c) {
      // Values encode column and axis, and R is the negative of T, so swapped tables or indices
      // show up.
      T.setValue(d, c, 10.0 * c + d);
      R.setValue(d, c, -10.0 * c - d);
    }
  content->buildModeShapes(S, T, R, {3, 5});
  content->invariants[5] = std::make_unique<MBM_GeneralDenseMatrix>(2, 2, 1.0);
  content->mass = 2.5;
  content->unitNames = {"KILOGRAM", "METER", "SECOND", "NEWTON"};
  return content;
}

// The node container and the subset exist from the start, while the invariants, modes and mapper
// are null until something fills them.
TEST(FeLib_MtxContent, startsEmpty) {
  FeLib_MtxContent content;
  EXPECT_TRUE(content.nodeContainer->nodes.empty());
  EXPECT_GE(content.nodeContainer->nodes.capacity(), 1000u);
  EXPECT_TRUE(content.nodeSubset->nodes.empty());
  for (const auto& slot : content.invariants) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(content.modes, nullptr);
  EXPECT_EQ(content.nodeLabelMapper, nullptr);
  EXPECT_TRUE(content.unitNames.empty());
  EXPECT_EQ(content.mass, 0.0);
}

TEST(FeLib_MtxContent, buildModeShapesInstallsFittingShapesOnly) {
  auto content = makeContent();
  const FeLib_FeModes& modes = *content->modes;
  ASSERT_NE(modes.shapeMatrix, nullptr);
  EXPECT_EQ(modes.shapeMatrix->numRows, 18u);
  // node 2, mode 1: column 2*2 + 1 of T and R
  EXPECT_EQ(modes.shapeMatrix->getValue(12 + 2, 1), 52.0);
  // Rotations follow the three translations of each node: row 17 is axis 2 of node 2, giving -10*5
  // - 2.
  EXPECT_EQ(modes.shapeMatrix->getValue(12 + 5, 1), -52.0);
  EXPECT_EQ(modes.frequencies->data[1], 4.0);
  EXPECT_EQ(content->nodeSubset->nodes.size(), 3u);
  EXPECT_EQ(content->nodeLabelMapper->getNodeIndex(7), 1);

  // shapes that do not cover every node are not read; the frequencies still arrive
  MBM_GeneralDenseMatrix S(2, 1, 9.0), shortT(3, 4, 1.0), R(3, 6, 1.0);
  // Four columns cover only two of the three nodes. The modes built earlier are replaced, so the
  // old shapes do not survive the rejected ones.
  content->buildModeShapes(S, shortT, R, {3, 5});
  EXPECT_EQ(content->modes->shapeMatrix, nullptr);
  EXPECT_EQ(content->modes->frequencies->data[0], 9.0);
  content->buildModeShapes(S, R, R, {3});  // mode numbers do not match the table
  EXPECT_EQ(content->modes->shapeMatrix, nullptr);
}

TEST(FeLib_MtxContent, copyIsDeepAndKeepsTheSubsetOrder) {
  auto source = makeContent();
  // Two of the three nodes, with label 12 ahead of 7, so a copy that sorted the subset or took the
  // whole container would fail.
  source->nodeSubset = std::make_unique<FeLib_FeNodeSubset>("picked");
  source->nodeSubset->addNode(source->nodeContainer->nodes[0]);  // 12
  source->nodeSubset->addNode(source->nodeContainer->nodes[1]);  // 7
  FeLib_MtxContent copy(*source);
  // Changing the source after the copy reveals shared nodes or matrices.
  source->nodeContainer->nodes[0]->x = -1.0;
  source->invariants[5]->setValue(0, 0, -1.0);

  ASSERT_EQ(copy.nodeSubset->nodes.size(), 2u);
  EXPECT_EQ(copy.nodeSubset->nodes[0]->label, 12u);
  EXPECT_EQ(copy.nodeSubset->nodes[1]->label, 7u);
  // The copied subset must point at the copy's own nodes, not at those of the source.
  EXPECT_EQ(copy.nodeSubset->nodes[0], copy.nodeContainer->nodes[0]);
  EXPECT_EQ(copy.nodeContainer->nodes[0]->x, 12.0);
  EXPECT_EQ(copy.invariants[5]->getValue(0, 0), 1.0);
  EXPECT_EQ(copy.invariants[0], nullptr);
  EXPECT_EQ(copy.mass, 2.5);
  EXPECT_EQ(copy.unitNames, source->unitNames);
  ASSERT_NE(copy.modes, nullptr);
  EXPECT_EQ(copy.modes->shapeNumbers, (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(copy.modes->frequencies->data[0], 1.5);
  EXPECT_EQ(copy.modes->shapeMatrix->getValue(14, 1), 52.0);

  FeLib_MtxContent empty;
  FeLib_MtxContent emptyCopy(empty);
  EXPECT_EQ(emptyCopy.modes, nullptr);
  // The default content has no unit names at all, but its copy has four empty ones.
  EXPECT_EQ(emptyCopy.unitNames, (std::vector<std::string>{"", "", "", ""}));
}

}  // namespace
