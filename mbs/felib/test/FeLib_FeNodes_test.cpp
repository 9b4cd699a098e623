/*
 * Checks node containers, the label lookups built on them, mode shapes and meshes, on lists small
 * enough to write out the expected tables by hand. Nodes are allocated singly and handed to a
 * container, which keeps them in the order they were added; positions and dof rows follow from
 * that order, not from the labels. One mapper turns a label into a position, the other into the
 * six rows of a node in a displacement vector, and FeLib_FeModes cuts a node's shape rows out with
 * the latter. Several copy tests destroy the source before reading the copy, so that shared
 * storage would show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FeLib_FeModes.h"
#include "FeLib_FeNodeContainer.h"
#include "FeLib_FeNodeLabel2DofVecIndexMapper.h"
#include "FeLib_FeNodeLabel2NodeIndexMapper.h"
#include "FeLib_FeNodeSubset.h"
#include "FeLib_Mesh.h"

namespace {

// Coordinates follow from the label, so a node can be recognised after copying: label 11 gives x =
// 11.5 and y = -11. The first activeDofs flags are set and the count agrees with them; activeDofs
// must not exceed 6. The caller owns the node until a container takes it.
FeLib_FeNode* makeNode(uint32_t label, int activeDofs = 6) {
  auto* node = new FeLib_FeNode();
  node->label = label;
  node->x = label + 0.5;
  // The factor is a double because negating the unsigned label itself would wrap around.
  node->y = -1.0 * label;
  node->z = 2.0;
  for (int d = 0; d < activeDofs; ++d) node->dofFlags[d] = true;
  node->numActiveDofs = static_cast<uint16_t>(activeDofs);
  return node;
}

// container of nodes with the labels, six dofs each
std::unique_ptr<FeLib_FeNodeContainer> makeContainer(const std::vector<uint32_t>& labels) {
  auto container = std::make_unique<FeLib_FeNodeContainer>();
  // Order and duplicates are kept as given; the tests of unsorted and shared labels depend on
  // that.
  for (uint32_t label : labels) container->addNode(makeNode(label));
  return container;
}

TEST(FeLib_FeNodeList, sortedFlagFollowsStrictlyIncreasingLabels) {
  struct Case {
    std::vector<uint32_t> labels;
    bool sorted;
  };
  // Once lost, the flag does not come back: in 3, 7, 12, 10, 20 the last label is larger than its
  // predecessor, yet the list stays unsorted. Equal neighbours already break the strict order.
  const Case cases[] = {
      {{}, true},
      {{3, 7, 12}, true},
      {{3, 7, 12, 10}, false},
      {{3, 7, 12, 10, 20}, false},
      {{5, 5}, false},
      {{1, 4294967295u}, true},  // unsigned comparison
      {{4294967295u, 1}, false},
  };
  for (const Case& c : cases) {
    auto container = makeContainer(c.labels);
    EXPECT_EQ(container->sorted, c.sorted);
    EXPECT_EQ(container->nodes.size(), c.labels.size());
  }
  // A null node is ignored: neither the size nor the flag changes.
  auto container = makeContainer({3, 7});
  container->addNode(nullptr);
  EXPECT_EQ(container->nodes.size(), 2u);
  EXPECT_TRUE(container->sorted);
  EXPECT_GE(FeLib_FeNodeContainer().nodes.capacity(), 1000u);
}

TEST(FeLib_FeNodeContainer, copyOwnsNewNodesAndSubsetSharesThem) {
  auto source = makeContainer({4, 2, 9});
  source->nodes[1]->intList1 = {1, 2};
  source->nodes[1]->intList2 = {3};
  source->nodes[1]->secondText = "not copied";
  // One flag is cleared while numActiveDofs stays 6, so the copy has to carry flags and count
  // separately instead of deriving one from the other.
  source->nodes[2]->dofFlags[4] = false;
  auto copy = std::make_unique<FeLib_FeNodeContainer>(*source);
  ASSERT_EQ(copy->nodes.size(), 3u);
  EXPECT_FALSE(copy->sorted);
  for (std::size_t k = 0; k < 3; ++k) {
    const FeLib_FeNode& a = *source->nodes[k];
    const FeLib_FeNode& b = *copy->nodes[k];
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.numActiveDofs, b.numActiveDofs);
    for (int d = 0; d < 6; ++d) EXPECT_EQ(a.dofFlags[d], b.dofFlags[d]);
    EXPECT_EQ(a.intList1, b.intList1);
    EXPECT_EQ(a.intList2, b.intList2);
    EXPECT_TRUE(b.secondText.empty());
  }
  // With the source gone, a copy that shared its nodes would read freed memory here.
  source.reset();
  EXPECT_EQ(copy->nodes[1]->intList1, (std::vector<int32_t>{1, 2}));

  {
    FeLib_FeNodeSubset subset(*copy, "interface");
    EXPECT_EQ(subset.nodes, copy->nodes);
    EXPECT_EQ(subset.subsetName, "interface");
    EXPECT_EQ(subset.getClassName(), "FeLib_FeNodeSubset");
    subset.addNode(makeNode(50));  // appending changes only the subset
    EXPECT_EQ(copy->nodes.size(), 3u);
    // The subset does not own its nodes, so node 50 has no other owner and is deleted by hand. Its
    // pointer stays in the list until the scope ends, which requires that the subset's destructor
    // leaves the nodes untouched.
    delete subset.nodes.back();
  }
  EXPECT_EQ(copy->nodes[2]->label, 9u);  // the subset left the nodes alone
}

TEST(FeLib_FeNodeLabel2NodeIndexMapper, positionsByLabel) {
  auto nodes = makeContainer({100, 105, 103});
  FeLib_FeNodeLabel2NodeIndexMapper mapper(*nodes);
  EXPECT_EQ(mapper.positions.minLabel, 100u);
  EXPECT_EQ(mapper.positions.maxLabel, 105u);
  // One entry per label from 100 to 105, indexed by label minus minLabel: 103 is at index 3 and
  // holds its list position 2. Labels without a node hold -1.
  EXPECT_EQ(mapper.positions.table, (std::vector<int32_t>{0, -1, -1, 2, -1, 1}));
  // 99 and 106 lie just outside the table, 104 in a gap inside it; all three must give -1.
  const std::pair<uint32_t, int32_t> lookups[] = {{99, -1},  {100, 0}, {103, 2},
                                                  {104, -1}, {105, 1}, {106, -1}};
  for (const auto& l : lookups) EXPECT_EQ(mapper.getNodeIndex(l.first), l.second) << l.first;

  auto empty = makeContainer({});
  FeLib_FeNodeLabel2NodeIndexMapper none(*empty);
  EXPECT_EQ(none.positions.table, (std::vector<int32_t>{-1}));
  EXPECT_EQ(none.getNodeIndex(0), -1);

  // a shared label keeps the later position; labels spread over the whole unsigned range
  // are looked up without a table over the range
  auto spread = makeContainer({7, 4000000000u, 1, 7});
  FeLib_FeNodeLabel2NodeIndexMapper wide(*spread);
  EXPECT_TRUE(wide.positions.table.empty());
  // Label 7 sits at positions 0 and 3, so 3 is expected. 8 falls between existing labels, 0 and
  // 4294967295 beyond both ends.
  const std::pair<uint32_t, int32_t> wideLookups[] = {{7, 3},  {4000000000u, 1}, {1, 2},
                                                      {0, -1}, {8, -1},          {4294967295u, -1}};
  for (const auto& l : wideLookups) EXPECT_EQ(wide.getNodeIndex(l.first), l.second) << l.first;
}

TEST(FeLib_FeNodeLabel2DofVecIndexMapper, rowsOfEveryDofByLabel) {
  FeLib_FeNodeContainer nodes;
  nodes.addNode(makeNode(20, 3));
  nodes.addNode(makeNode(30));
  FeLib_FeNodeDofVecPattern pattern(nodes);
  // Node 20 contributes three rows and node 30 six. For each row the pattern stores the node's
  // list position and the dof number within that node.
  EXPECT_EQ(pattern.dofRowCount, 9u);
  EXPECT_EQ(pattern.nodePositions, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(pattern.dofNumbers, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 3, 4, 5}));

  auto mapper = std::make_unique<FeLib_FeNodeLabel2DofVecIndexMapper>(pattern, nodes);
  FeLib_FeNodeLabel2DofVecIndexMapper copy(*mapper);
  mapper.reset();
  EXPECT_EQ(copy.absentMarker, 19u);
  ASSERT_NE(copy.getDofRows(20), nullptr);
  // Node 20 lacks dofs 3 to 5, so these entries hold absentMarker. It lies outside the nine rows,
  // and a caller must test for it before using an entry as an index.
  EXPECT_EQ(*copy.getDofRows(20), (std::array<int32_t, 6>{0, 1, 2, 19, 19, 19}));
  EXPECT_EQ(*copy.getDofRows(30), (std::array<int32_t, 6>{3, 4, 5, 6, 7, 8}));
  for (uint32_t label : {19u, 25u, 31u}) EXPECT_EQ(copy.getDofRows(label), nullptr) << label;

  // labels out of order, and lists without rows, are covered without reading past any table
  auto unsorted = makeContainer({9, 3, 6});
  FeLib_FeNodeDofVecPattern unsortedPattern(*unsorted);
  FeLib_FeNodeLabel2DofVecIndexMapper unsortedMapper(unsortedPattern, *unsorted);
  // Rows follow list positions: label 3 is second and starts at row 6, label 6 is third and ends
  // at row 2*6 + 5 = 17.
  EXPECT_EQ((*unsortedMapper.getDofRows(3))[0], 6);
  EXPECT_EQ((*unsortedMapper.getDofRows(6))[5], 17);
  FeLib_FeNodeContainer noDofs;
  noDofs.addNode(makeNode(4, 0));
  FeLib_FeNodeDofVecPattern emptyPattern(noDofs);
  FeLib_FeNodeLabel2DofVecIndexMapper emptyMapper(emptyPattern, noDofs);
  // The node is in the list but has no rows, so its lookup gives null, as for an unknown label.
  EXPECT_EQ(emptyMapper.getDofRows(4), nullptr);
}

TEST(FeLib_FeModes, shapeRowsOfOneNodeAndCopies) {
  auto nodes = makeContainer({1, 5});
  FeLib_FeModes modes(*nodes, 2);
  EXPECT_EQ(modes.displacements->size, 12u);
  EXPECT_EQ(modes.shapeMatrix, nullptr);
  EXPECT_EQ(modes.shapeCoordinates, nullptr);
  EXPECT_EQ(FeLib_FeDisplacementShapes::getNumOfShapes(nullptr), 0u);

  MBM_GeneralDenseMatrix out(2, 2, 7.0);
  modes.getNodeShapeRows(5, &out);  // no shapes yet: the output stays
  EXPECT_EQ(out.numRows, 2u);

  modes.shapeMatrix = std::make_unique<MBM_GeneralDenseMatrix>(12, 2);
  // Each value encodes its place: row 11, column 1 holds 111.
  for (unsigned i = 0; i < 12; ++i)
    for (unsigned j = 0; j < 2; ++j) modes.shapeMatrix->setValue(i, j, 10.0 * i + j);
  // Nonzero coordinates and displacements, so that their reset to zero in the copies can be seen
  // below.
  modes.shapeCoordinates = std::make_unique<MBM_DenseStandAloneVector>(2, 3.0);
  modes.displacements->setAllValues(1.0);
  modes.shapeNumbers = {7, 8};
  modes.frequencies = std::make_unique<MBM_DenseStandAloneVector>(2, 4.5);
  EXPECT_EQ(FeLib_FeDisplacementShapes::getNumOfShapes(&modes), 2u);

  modes.getNodeShapeRows(5, &out);
  ASSERT_EQ(out.numRows, 6u);
  ASSERT_EQ(out.numCols, 2u);
  // Label 5 is the second node, so its block starts at row 6; the 2 x 2 output has been resized to
  // 6 x 2.
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 2; ++j) EXPECT_EQ(out.getValue(i, j), 10.0 * (6 + i) + j);
  MBM_GeneralDenseMatrix untouched(1, 1, -1.0);
  modes.getNodeShapeRows(3, &untouched);  // between the labels, no node
  EXPECT_EQ(untouched.getValue(0, 0), -1.0);
  modes.shapeNumbers.push_back(9);  // more shape numbers than columns: nothing is read
  modes.getNodeShapeRows(1, &untouched);
  EXPECT_EQ(untouched.numRows, 1u);
  // Back to two numbers, matching the two columns, before the copies are taken.
  modes.shapeNumbers.pop_back();

  modes.itemText = "assigned";
  FeLib_FeModes copy(modes);
  // Built with no modes, so the assignment has to replace the sizes as well as the values.
  FeLib_FeModes assigned(*nodes, 0);
  assigned = modes;
  const auto& self = assigned;  // self-assignment, through a reference the compiler does not flag
  assigned = self;
  for (const FeLib_FeModes* m : {&copy, &assigned}) {
    ASSERT_NE(m->shapeMatrix, nullptr);
    EXPECT_EQ(m->shapeMatrix->getValue(11, 1), 111.0);
    EXPECT_EQ(m->shapeNumbers, modes.shapeNumbers);
    EXPECT_EQ(m->frequencies->data[1], 4.5);
    // Shapes, numbers and frequencies are carried over, but the current state is not: coordinates
    // and displacements keep their size and start at zero.
    EXPECT_EQ(m->shapeCoordinates->data[0], 0.0);
    EXPECT_EQ(m->displacements->data[11], 0.0);
    EXPECT_EQ(*m->dofMapper->getDofRows(5), (std::array<int32_t, 6>{6, 7, 8, 9, 10, 11}));
  }
  // The text is where the two ways of copying differ: the copy constructor leaves it empty,
  // assignment takes it over.
  EXPECT_EQ(copy.itemText, "");
  EXPECT_EQ(assigned.itemText, "assigned");
}

TEST(FeLib_Mesh, copyKeepsNodesAndElements) {
  FeLib_Mesh withoutElements;
  withoutElements.elementContainer.reset();
  // A missing element container stays missing in the copy instead of being dereferenced or
  // replaced by an empty one.
  EXPECT_EQ(FeLib_Mesh(withoutElements).elementContainer, nullptr);

  auto source = std::make_unique<FeLib_Mesh>();
  source->nodeContainer->addNode(makeNode(11));
  source->nodeContainer->addNode(makeNode(12));
  for (int32_t label : {1, 2}) {
    auto* face = new FeLib_FeElement();
    face->label = static_cast<uint32_t>(label);
    face->attribute = 5 + label;
    face->nodeLabels = {11, 12, 10 + label};
    // Set only to show that the copied elements come without these lists.
    face->intLists = {{1}};
    source->elementContainer->addElement(face);
  }
  source->elementContainer->addElement(nullptr);
  FeLib_Mesh copy(*source);
  source.reset();
  ASSERT_EQ(copy.elementContainer->elements.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const FeLib_FeElement& face = *copy.elementContainer->elements[k];
    EXPECT_EQ(face.label, static_cast<uint32_t>(k + 1));
    EXPECT_EQ(face.attribute, 6 + k);
    EXPECT_EQ(face.nodeLabels, (std::vector<int32_t>{11, 12, 11 + k}));
    EXPECT_TRUE(face.intLists.empty());
  }
  ASSERT_NE(copy.nodeLabelMapper, nullptr);
  // The nodes were added after the source mesh was constructed, and the copy's mapper must still
  // know them.
  EXPECT_EQ(copy.nodeLabelMapper->getNodeIndex(12), 1);
  EXPECT_EQ(copy.nodeContainer->nodes[0]->x, 11.5);
}

}  // namespace
