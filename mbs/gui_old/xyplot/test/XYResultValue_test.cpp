// The result lookup of the XY plot: categories by their labels, body and force slots, the
// single-precision values, and bounded refusals of what the import did not load.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DATABASE.h"
#include "XYResultValue.h"

namespace {

// The labels carry counts, as the tree shows them, and are compared as whole texts. The counts
// need not agree with the fixture's model.
const XYCategoryLabels kLabels{
    "Measure (1)",         "Rigid Bodies (2)", "Flexible Bodies (1)", "forces_generic (2)",
    "torques generic (1)", "tire (3)",         "contact (2)",         "external subroutine (0)"};

// A record that differs from a default one only in its name, which is what the lookup goes by.
template <class Record>
Record named(const std::string& name) {
  Record r;
  r.name = name;
  return r;
}

// two rigid bodies, one flexible body of 3 modes; 2 output steps; forces: generic "g1", "g2",
// torque "t1", tyres "w1".."w3", contacts "c1", "c2"; one measure "m"
class Lookup : public ::testing::Test {
 protected:
  // Fills the results without reading files. Most numbers encode their own place (body or force,
  // step, entry), so an expected value can be written as a sum and a wrong slot, step or entry
  // gives another number. The acceleration results stay unloaded.
  void SetUp() override {
    db.AddRigidBody(named<RigidBodyRecord>("a"));
    db.AddRigidBody(named<RigidBodyRecord>("b"));
    db.AddFlexibleBody(new FlexibleBodyModel("flex"));
    for (const char* n : {"g1", "g2"}) db.AddGenericForce(named<GenericForceRecord>(n));
    db.AddGenericTorque(named<GenericTorqueRecord>("t1"));
    for (const char* n : {"w1", "w2", "w3"}) db.AddTireForce(named<TireForceRecord>(n));
    for (const char* n : {"c1", "c2"}) db.AddContactForce(named<ContactForceRecord>(n));
    db.AddMeasure(named<MeasureRecord>("m"));
    db.resultStepCount = 2;
    db.resultTimes = {0.0, 0.1};
    db.stateResults.resize(3);
    // Entries 10 to 12 of step 0 repeat the numbers of entries 0 to 2 of step 1. The channels
    // reach only entries 0 to 3, where the numbers are distinct.
    for (int b = 0; b < 3; ++b)
      for (int s = 0; s < 2; ++s)
        for (int e = 0; e < 13; ++e) db.stateResults[b].pose.push_back(100 * b + 10 * s + e);
    db.stateResults[2].modeCount = 3;
    // Three modes per step, so the second step starts at 10.5.
    db.stateResults[2].modal = {0.5, 1.5, 2.5, 10.5, 11.5, 12.5};
    db.stateResultsLoaded = true;
    // The names recorded at the import: a body's position here is its row in the results.
    db.stateResultBodies = {"a", "b", "flex"};
    db.resultRigidBodyCount = 2;
    db.resultFlexibleBodyCount = 1;
    // Negative numbers keep a velocity from being taken for a position of the same slot, step and
    // entry.
    db.velocityResults.resize(3);
    for (int b = 0; b < 3; ++b)
      for (int s = 0; s < 2; ++s)
        for (int e = 0; e < 8; ++e)
          db.velocityResults[b].motion.push_back(static_cast<float>(-(100 * b + 10 * s + e)));
    db.velocityResults[2].modeCount = 3;
    db.velocityResults[2].modal = {7, 8, 9, 17, 18, 19};
    db.velocityResultsLoaded = true;
    db.resultForceCount = 8;
    // Eight rows are 2 generic forces, 1 torque, 3 tires and 2 contacts. With factors of 1000 and
    // 100 and entries up to 27, no two places share a number.
    db.forceResults.assign(8, std::vector<ForceResultStep>(2));
    for (int f = 0; f < 8; ++f)
      for (int s = 0; s < 2; ++s)
        for (int e = 0; e < 28; ++e) db.forceResults[f][s].values[e] = 1000 * f + 100 * s + e;
    // the rows in the solver's order: the kinds in turn
    auto key = [](StudioElementKind kind, const char* name) {
      return DATABASE::ForceResultKey(kind, name);
    };
    using Kind = StudioElementKind;
    // The position of a key is the row of its force in forceResults, so this order must match the
    // numbers filled in above: "t1" is row 2 and reads from 2000 on.
    db.forceResultForces = {key(Kind::GenericForce, "g1"),  key(Kind::GenericForce, "g2"),
                            key(Kind::GenericTorque, "t1"), key(Kind::TireForce, "w1"),
                            key(Kind::TireForce, "w2"),     key(Kind::TireForce, "w3"),
                            key(Kind::ContactForce, "c1"),  key(Kind::ContactForce, "c2")};
    db.forceResultsLoaded = true;
    db.resultMeasureCount = 1;
    db.measureResults = {{0.25, 0.75}};
    db.measureResultMeasures = {"m"};
    db.measureResultsLoaded = true;
  }

  // Reads the second output step by default, so that a lookup that ignores the step fails.
  XYResultValue at(const XYChannelPath& path, int step = 1) {
    return lookUpResultValue(db, kLabels, path, step);
  }

  DATABASE db;
};

// A channel and the number expected at the second output step.
struct Case {
  XYChannelPath path;
  double value;
};

TEST_F(Lookup, ChannelsReadTheirSlotAndEntry) {
  // The sums are row, step and entry. CM_omega X is entry 4, behind the four linear values, and
  // gives -(10 + 4). "mode 3" at step 1 is index 3 + 2 = 5 of the modal array, hence 12.5 and 19.
  const Case cases[] = {
      {{"Y", "CM_position", "b", "Rigid Bodies (2)"}, 100 + 10 + 1},
      {{"magnitude", "CM_position", "a", "Rigid Bodies (2)"}, 10 + 3},
      // the flexible body follows the two rigid bodies: slot 2
      {{"Z", "CM_position", "flex", "Flexible Bodies (1)"}, 200 + 10 + 2},
      {{"X", "CM_omega", "a", "Rigid Bodies (2)"}, -(10 + 4)},
      {{"magnitude", "CM_velocity", "b", "Rigid Bodies (2)"}, -(100 + 10 + 3)},
      {{"mode 3", "modal_coord", "flex", "Flexible Bodies (1)"}, 12.5},
      {{"mode 3", "modal_vel", "flex", "Flexible Bodies (1)"}, 19},
      // force slots follow the kinds: torque 0 after two forces, contact 1 after 2 + 1 + 3
      {{"Body1_FX", "t1", "torques generic (1)", "Forces/Torques (0)"}, 2000 + 100 + 3},
      {{"Body2_M_Magnitude", "c2", "contact (2)", "Forces/Torques (0)"}, 7000 + 100 + 27},
      {{"M_AligningTorque", "w1", "tire (3)", "Forces/Torques (0)"}, 3000 + 100 + 12},
      {{"Body2_FX", "g2", "forces_generic (2)", "Forces/Torques (0)"}, 1000 + 100 + 17},
      {{"Value", "m", "Measure (1)", "Database"}, 0.75},
      // no category: 0
      {{"X", "CM_position", "a", "something else"}, 0.0},
  };
  for (const Case& c : cases) {
    const XYResultValue v = at(c.path);
    EXPECT_TRUE(v.valid) << c.path.leaf << " of " << c.path.parent << ": " << v.problem;
    // Exact comparison is right here: these small whole numbers and quarters survive single
    // precision unchanged.
    EXPECT_EQ(v.value, c.value) << c.path.leaf << " of " << c.path.parent;
  }
}

// The square root of 2 has no exact float, so the rounded and the stored value differ. The second
// expectation proves that the rounding takes place.
TEST_F(Lookup, ValuesPassThroughSinglePrecision) {
  // Force row 0, step 1, entry 6, which is the channel "Body1_F_Magnitude" of "g1".
  db.forceResults[0][1].values[6] = std::sqrt(2.0);
  const XYResultValue v =
      at({"Body1_F_Magnitude", "g1", "forces_generic (2)", "Forces/Torques (0)"});
  EXPECT_EQ(v.value, static_cast<double>(static_cast<float>(std::sqrt(2.0))));
  EXPECT_NE(v.value, std::sqrt(2.0));
}

// The rows stay filled and only the flags are cleared. Were the flags ignored, the two channels
// would read -10 and 4104.
TEST_F(Lookup, KindsNotLoadedReadZero) {
  db.velocityResultsLoaded = false;
  db.forceResultsLoaded = false;
  for (const XYChannelPath& path :
       {XYChannelPath{"X", "CM_velocity", "a", "Rigid Bodies (2)"},
        XYChannelPath{"F_Lateral", "w2", "tire (3)", "Forces/Torques (0)"}}) {
    const XYResultValue v = at(path);
    EXPECT_TRUE(v.valid);
    EXPECT_EQ(v.value, 0.0);
  }
}

// Each refused path fails at a different check or for a different kind of channel, and each must
// also explain itself.
TEST_F(Lookup, WhatTheImportDidNotHoldGivesNoValue) {
  db.AddRigidBody(named<RigidBodyRecord>("added later"));  // beyond the three state slots
  // "mode 4" is a possible name but exceeds the body's three modes, while "mode 201" fails as a
  // name. Body "a" has no modes at all. "Body1_FX" is a force channel, but a tire knows only its
  // own names.
  const XYChannelPath refused[] = {
      {"X", "CM_position", "added later", "Rigid Bodies (2)"},
      {"X", "CM_position", "nobody", "Rigid Bodies (2)"},
      {"W", "CM_position", "a", "Rigid Bodies (2)"},
      {"X", "CM_jerk", "a", "Rigid Bodies (2)"},
      {"mode 4", "modal_coord", "flex", "Flexible Bodies (1)"},
      {"mode 201", "modal_coord", "flex", "Flexible Bodies (1)"},
      {"mode 1", "modal_coord", "a", "Rigid Bodies (2)"},
      {"Body1_FX", "w1", "tire (3)", "Forces/Torques (0)"},
      {"Body1_FX", "gone", "forces_generic (2)", "Forces/Torques (0)"},
      {"Other", "m", "Measure (1)", "Database"},
  };
  for (const XYChannelPath& path : refused) {
    const XYResultValue v = at(path);
    EXPECT_FALSE(v.valid) << path.leaf << " of " << path.parent << " of " << path.grandparent;
    EXPECT_FALSE(v.problem.empty());
  }
  // a step beyond the rows
  EXPECT_FALSE(at({"X", "CM_position", "a", "Rigid Bodies (2)"}, 2).valid);
  // A negative step must be refused before it serves as an index.
  EXPECT_FALSE(at({"Value", "m", "Measure (1)", "Database"}, -1).valid);
}

// Forces and measures read the rows their identifiers named at the import: after a deletion and
// an addition the others still read their own rows, the added ones none.
TEST_F(Lookup, ForceAndMeasureListsChangedAfterTheImport) {
  // The model's lists now run g2, g3 and m2, m, while the imported rows stay as they were. A
  // lookup by list position would give "g2" row 0 and "m" row 1.
  db.DeleteGenericForce("g1");
  db.AddGenericForce(named<GenericForceRecord>("g3"));
  db.DeleteMeasure("m");
  db.AddMeasure(named<MeasureRecord>("m2"));
  db.AddMeasure(named<MeasureRecord>("m"));
  // "g2" still reads row 1 and "c2" row 7. "m" was deleted and added again, and its name leads
  // back to the imported row.
  const Case cases[] = {
      {{"Body1_FX", "c2", "contact (2)", "Forces/Torques (0)"}, 7000 + 100 + 3},
      {{"Body1_FX", "g2", "forces_generic (2)", "Forces/Torques (0)"}, 1000 + 100 + 3},
      {{"F_Lateral", "w1", "tire (3)", "Forces/Torques (0)"}, 3000 + 100 + 4},
      {{"Value", "m", "Measure (1)", "Database"}, 0.75},
  };
  for (const Case& c : cases) {
    const XYResultValue v = at(c.path);
    EXPECT_TRUE(v.valid) << c.path.parent << ": " << v.problem;
    EXPECT_EQ(v.value, c.value) << c.path.parent;
  }
  // "g3" is in the model but has no imported row, so the message speaks of a changed model and not
  // of an unknown force.
  const XYResultValue force = at({"Body1_FX", "g3", "forces_generic (2)", "Forces/Torques (0)"});
  EXPECT_FALSE(force.valid);
  EXPECT_EQ(force.problem,
            "The forces of the model changed after the import of the force results.");
  const XYResultValue measure = at({"Value", "m2", "Measure (1)", "Database"});
  EXPECT_FALSE(measure.valid);
  EXPECT_EQ(measure.problem,
            "The measures of the model changed after the import of the measure results.");
  // a deleted force's channel names no force of the model
  EXPECT_EQ(at({"Body1_FX", "g1", "forces_generic (2)", "Forces/Torques (0)"}).problem,
            "The model has no force \"g1\" of its kind.");
}

// Rows are keyed by kind and name: a torque named as a force reads its own row, and of two
// forces of one name the first row is read.
TEST_F(Lookup, RowsAreFoundByKindAndName) {
  // The torque "g2" shares its name with a force, and its key is appended as row 8. The second
  // "g1" key becomes row 9.
  db.AddGenericTorque(named<GenericTorqueRecord>("g2"));
  db.forceResultForces.push_back(DATABASE::ForceResultKey(StudioElementKind::GenericTorque, "g2"));
  db.forceResultForces.push_back(DATABASE::ForceResultKey(StudioElementKind::GenericForce, "g1"));
  // The first eight rows keep their numbers; the two new ones match the two keys just appended.
  db.forceResults.resize(10, std::vector<ForceResultStep>(2));
  db.forceResults[8][1].values[4] = 8000 + 104;
  db.resultForceCount = 10;
  db.AddGenericForce(named<GenericForceRecord>("g1"));
  // Same name, different kind: the torque reads row 8 and the force row 1.
  EXPECT_EQ(at({"Body1_FY", "g2", "torques generic (1)", "Forces/Torques (0)"}).value, 8000 + 104);
  EXPECT_EQ(at({"Body1_FY", "g2", "forces_generic (2)", "Forces/Torques (0)"}).value, 1000 + 104);
  // Two rows bear the key of "g1", 0 and 9; the value 104 is that of row 0.
  EXPECT_EQ(at({"Body1_FY", "g1", "forces_generic (2)", "Forces/Torques (0)"}).value, 100 + 4);
}

}  // namespace
