/*
 * Checks how the two dof vectors divide one contiguous array into views: translational, rotational
 * and flexible parts per body for the physical vector, inner rows followed by external rows for
 * the constraint vector. Vectors are built from explicit sizes, from a model or by default, and
 * view offsets are compared with positions counted by hand. Copying, assignment and re-adaptation
 * then run on the same objects, so later expectations in a test depend on values left by its
 * earlier steps.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"

namespace {

// offset of a view of v, -1 for a null view
template <class Vector>
int offsetOf(const Vector& v, const MBM_DenseSubVector* view) {
  // The pointer difference counts elements, not bytes. It is only meaningful when the view points
  // into v's own array.
  return view != nullptr ? static_cast<int>(view->data - v.wholeVector->data) : -1;
}

// Entry i becomes start + i, so a value tells which index it came from: with start 1, entry 15
// holds 16.
void fillRamp(MBM_DenseVector* v, double start) { std::iota(v->data, v->data + v->size, start); }

}  // namespace

TEST(MBS_ModelPhysicalDofVector, LayoutOfBodiesAndParts) {
  MBS_ModelPhysicalDofVector byDefault;
  EXPECT_EQ(byDefault.getClassName(), "MBS_ModelPhysicalDofVector");
  EXPECT_EQ(byDefault.getNumOfDof(), 7u);
  EXPECT_EQ(offsetOf(byDefault, byDefault.translationalViews[0]), 0);
  EXPECT_EQ(offsetOf(byDefault, byDefault.rotationalViews[0]), 3);
  EXPECT_EQ(byDefault.flexibleViews[0], nullptr);

  // a rigid body, then a flexible body with 6 modes
  MBS_ModelPhysicalDofVector v({3, 3}, {4, 4}, {0, 6});
  // 3 + 4 + 0 for the rigid body plus 3 + 4 + 6 for the flexible one. Body 1 thus starts at 7, its
  // rotation at 7 + 3 = 10 and its modes at 10 + 4 = 14.
  ASSERT_EQ(v.getNumOfDof(), 20u);
  EXPECT_EQ(offsetOf(v, v.bodyViews[1]), 7);
  EXPECT_EQ(v.bodyViews[1]->size, 13u);
  EXPECT_EQ(offsetOf(v, v.rotationalViews[1]), 10);
  EXPECT_EQ(offsetOf(v, v.flexibleViews[1]), 14);
  EXPECT_EQ(v.flexibleViews[1]->size, 6u);
  // views write into the one array
  v.flexibleViews[1]->data[5] = 9.0;
  EXPECT_EQ(v.wholeVector->data[19], 9.0);
}

TEST(MBS_ModelPhysicalDofVector, CopyAssignAndAdapt) {
  MBS_ModelPhysicalDofVector v({3, 3}, {4, 4}, {0, 2});
  fillRamp(v.wholeVector, 1.0);

  MBS_ModelPhysicalDofVector copy(v);
  ASSERT_EQ(copy.getNumOfDof(), 16u);
  EXPECT_EQ(offsetOf(copy, copy.flexibleViews[1]), 14);
  EXPECT_EQ(copy.flexibleViews[0], nullptr);
  EXPECT_EQ(copy.wholeVector->data[15], 16.0);
  // The copy needs an array of its own; otherwise the assignments into it below would also change
  // v.
  EXPECT_NE(copy.wholeVector->data, v.wholeVector->data);

  // assignment copies values only, and never more than the source holds
  MBS_ModelPhysicalDofVector small;
  fillRamp(small.wholeVector, 100.0);
  // The source has 7 values and the target 16, so entries 0 to 6 become 100 to 106 and entry 7
  // keeps its ramp value 8.
  copy = small;
  EXPECT_EQ(copy.getNumOfDof(), 16u);
  EXPECT_EQ(copy.wholeVector->data[6], 106.0);
  EXPECT_EQ(copy.wholeVector->data[7], 8.0);
  // Now the target is the shorter one: just the first 7 of 16 values fit, and the size stays 7.
  small = v;
  EXPECT_EQ(small.wholeVector->data[6], 7.0);
  const auto& self = copy;  // self-assignment, through a reference the compiler does not flag
  copy = self;
  EXPECT_EQ(copy.wholeVector->data[0], 100.0);

  // a model of two rigid bodies: 14 values, nothing kept
  MBS_TestModel built(rigidBodyBlock("A", "1") + rigidBodyBlock("B", "2"));
  copy.adaptStructureToModel(built.model.get());
  EXPECT_EQ(copy.getNumOfDof(), 14u);
  EXPECT_EQ(copy.flexibleViews[1], nullptr);
  unsigned trans[1] = {3}, rot[1] = {4}, flex[1] = {1};
  copy.adaptStructureToModel(1, 0, 0, trans, rot, flex);
  // One body with 3 + 4 + 1 dof; its single mode follows the rotation at 7.
  EXPECT_EQ(copy.getNumOfDof(), 8u);
  EXPECT_EQ(offsetOf(copy, copy.flexibleViews[0]), 7);
}

TEST(MBS_ModelConstraintDofVector, InnerRowsThenExternalRows) {
  MBS_ModelConstraintDofVector byDefault;
  EXPECT_EQ(byDefault.getClassName(), "MBS_ModelConstraintDofVector");
  EXPECT_EQ(byDefault.getNumOfConstraints(), 2u);
  EXPECT_EQ(offsetOf(byDefault, byDefault.innerViews[0]), 0);
  EXPECT_EQ(offsetOf(byDefault, byDefault.externalViews[0]), 1);

  // two bodies, then constraints of 3, 0 and 2 rows
  MBS_ModelConstraintDofVector v({1, 1}, {3, 0, 2});
  // 2 inner rows plus 3 + 0 + 2 external ones. Constraint 1 has no rows and gets a null view, but
  // keeps its place in the list, so constraint 2 is still found at index 2 and starts at 2 + 3 =
  // 5.
  ASSERT_EQ(v.getNumOfConstraints(), 7u);
  EXPECT_EQ(v.getNumOfInternalConstraints(), 2u);
  EXPECT_EQ(v.getNumOfExternalConstraints(), 5u);
  EXPECT_EQ(offsetOf(v, v.externalView), 2);
  EXPECT_EQ(offsetOf(v, v.externalViews[0]), 2);
  EXPECT_EQ(v.externalViews[1], nullptr);
  EXPECT_EQ(offsetOf(v, v.externalViews[2]), 5);

  fillRamp(v.wholeVector, 1.0);
  MBS_ModelConstraintDofVector copy(v);
  EXPECT_EQ(copy.getNumOfConstraints(), 7u);
  EXPECT_EQ(copy.externalViews[1], nullptr);
  // Row 1 of a view that starts at 5 is entry 6, which the ramp set to 7.
  EXPECT_EQ(copy.externalViews[2]->data[1], 7.0);

  // bodies without constraints: no external part at all
  MBS_TestModel built(rigidBodyBlock("A", "1") + rigidBodyBlock("B", "2"));
  MBS_ModelConstraintDofVector fromModel(built.model.get());
  EXPECT_EQ(fromModel.model, built.model.get());
  EXPECT_EQ(fromModel.getNumOfConstraints(), 2u);
  EXPECT_EQ(fromModel.externalView, nullptr);
  EXPECT_TRUE(fromModel.externalViews.empty());
  EXPECT_EQ(fromModel.getNumOfExternalConstraints(), 0u);
  EXPECT_EQ(fromModel.rowIdentifier(0), "");

  copy.adaptStructureToModel(built.model.get());
  EXPECT_EQ(copy.getNumOfConstraints(), 2u);
  // Adapting takes over the row layout alone; the model pointer stays null, as the copy
  // construction left it.
  EXPECT_EQ(copy.model, nullptr);
}

TEST(MBS_ModelConstraintDofVector, VectorWithoutRowsHasNoStorage) {
  MBS_ModelConstraintDofVector empty(std::vector<unsigned>{}, std::vector<unsigned>{});
  EXPECT_EQ(empty.getNumOfConstraints(), 0u);
  EXPECT_EQ(empty.wholeVector, nullptr);
  EXPECT_EQ(empty.innerView, nullptr);
  MBS_ModelConstraintDofVector copy(empty);
  EXPECT_EQ(copy.getNumOfConstraints(), 0u);
  MBS_ModelConstraintDofVector two;
  two.wholeVector->data[0] = 5.0;
  // Neither direction may touch the null array: assigning from the empty vector leaves the 5 in
  // place, and assigning to it allocates nothing.
  two = empty;
  EXPECT_EQ(two.wholeVector->data[0], 5.0);
  empty = two;
  EXPECT_EQ(empty.wholeVector, nullptr);
}

TEST(MBS_ModelConstraintDofVector, RowIdentifiersRepeatPerRow) {
  struct CountsModel : MBS_Model {
    CountsModel() : MBS_Model(nullptr, nullptr) {}
    unsigned getNumOfBodies() const override { return 2; }
    unsigned getNumOfInnerConstraintDofOfBody(unsigned) const override { return 1; }
    unsigned getNumOfExternalConstraints() const override { return 2; }
    unsigned getNumOfConstraintDofOfConstraint(unsigned j) const override { return j ? 1 : 3; }
    std::string getConstraintID(unsigned j) const override { return j ? "c8" : "c7"; }
  } counts;
  MBS_ModelConstraintDofVector v(&counts);
  EXPECT_EQ(v.getNumOfConstraints(), 6u);
  std::vector<std::string> rows;
  // Row numbers here count from the first external row, not from the start of the array: rows 0 to
  // 2 belong to the first constraint, row 3 to the second, and row 4 lies past the end and gives
  // an empty text.
  for (unsigned r = 0; r < 5; ++r) rows.push_back(v.rowIdentifier(r));
  EXPECT_EQ(rows, (std::vector<std::string>{"c7", "c7", "c7", "c8", ""}));
  // a copy takes the structure, not the model, so no identifiers
  MBS_ModelConstraintDofVector copy(v);
  EXPECT_EQ(copy.model, nullptr);
  EXPECT_EQ(copy.rowIdentifier(0), "");
  EXPECT_EQ(offsetOf(copy, copy.externalViews[1]), 5);
}
