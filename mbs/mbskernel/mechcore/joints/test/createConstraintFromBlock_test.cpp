/*
 * Builds small models from input text and checks which external constraints each Constraint block
 * yields, which entries the model's constraintStates receives and what text ends up in its
 * errorString. A LockBench turns body, measure and constraint text into a model, and the tests
 * only read that model afterwards. The first test runs a table of blocks through one set of
 * checks, including the memory layout of the two-body locks. The others compare the locks of one
 * block with a constraint read from it alone, count the reports for an unknown body and tell the
 * two time motions apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBS_ExtConstraint.h"
#include "MBS_InternalModel.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using namespace locktest;

namespace {

const std::string missingLocation =
    "ERROR: Key <Location> not found in read list of keys! Please check your input file!\n";

// The ConstraintID is fixed at c, so messages about bodies of such a block end in "of <c>". With
// "Gear" and the single key "BodyIDs = 3, 0" the text has four lines: Constraint Gear,
// ConstraintID = c, BodyIDs = 3, 0 and EndConstraint.
std::string constraintBlock(const std::string& subName, const std::vector<std::string>& keys) {
  std::string text = "Constraint " + subName + "\nConstraintID = c\n";
  for (const std::string& key : keys) text += key + "\n";
  return text + "EndConstraint\n";
}

// The states list has its own length because entries go by block, not by lock. A block that
// succeeds adds one entry for the last lock it made: one lock in the first block and two in the
// second give {0, 2}. A block without a set flag adds a null entry, and a block that fails adds
// none, even if some of its locks were made.
struct Case {
  const char* title;
  std::string blocks;
  std::vector<std::string> classes;  // the external constraints made, in order
  std::vector<int> states;           // constraint-state entries: constraint index, -1 for none
  std::string message;               // the model's error text after the block's header
};

}  // namespace

TEST(createConstraintFromBlock, MakesOneLockPerSetFlagOrReportsTheBlock) {
  const std::string location = "Location = 0.5, 0, 0";
  // This is also the order in which locks are expected, translation and rotation alternating along
  // x, y and z. The order of the keys in the text does not count: the ground case writes azFixed
  // before dxFixed and still expects the translational lock first.
  const std::vector<std::string> sixFlags = {"dxFixed = yes", "axFixed = yes", "dyFixed = yes",
                                             "ayFixed = yes", "dzFixed = yes", "azFixed = yes"};
  std::vector<std::string> sixKeys = sixFlags;
  sixKeys.insert(sixKeys.begin(), {"BodyIDs = 3, 4", location});
  const std::string transFix = "MBS_RiBo_RiBo_TransFix", rotFix = "MBS_RiBo_RiBo_RotFix";

  // Only translational locks need Location here. With dxFixed and azFixed set and no Location, the
  // x translation comes first and fails, so nothing is made. With axFixed, ayFixed and dzFixed,
  // both rotations exist before the z translation fails, so two locks remain.
  const std::vector<Case> cases = {
      {"six flags between two bodies",
       generic("c", sixKeys),
       {transFix, rotFix, transFix, rotFix, transFix, rotFix},
       {5},
       ""},
      {"against ground, flag values in any case",
       generic("c", {"BodyIDs = 3, 0", location, "azFixed = YES", "dxFixed = Yes"}),
       {"MBS_RiBo_Ground_TransFix", "MBS_RiBo_Ground_RotFix"},
       {1},
       ""},
      {"a second block continues the numbering",
       generic("a", {"BodyIDs = 4, 0", location, "dyFixed = yes"}) +
           generic("b", {"BodyIDs = 3, 4", location, "ayFixed = yes", "dzFixed = yes"}),
       {"MBS_RiBo_Ground_TransFix", rotFix, transFix},
       {0, 2},
       ""},
      {"no flag set",
       generic("c", {"BodyIDs = 3, 4", "dxFixed = no", "azFixed = NO"}),
       {},
       {-1},
       ""},
      {"a block error in a flag",
       generic("c", {"BodyIDs = 3, 4", location, "dxFixed = true"}),
       {},
       {},
       "ERROR: In definition of key <dxFixed>: \nNot able to convert < true> to bool value!\n\n\n"
       "\n"},
      {"ground as body 1",
       generic("c", {"BodyIDs = 0, 4", location, "dxFixed = yes"}),
       {},
       {},
       "ERROR: Check BodyIDs, either Body-Ground or Body-Body Constraint is valid\n"},
      {"missing BodyIDs",
       generic("c", {location, "dxFixed = yes"}),
       {},
       {},
       "ERROR: Key <BodyIDs> not found in read list of keys! Please check your input file!\n\n"},
      {"unknown kind",
       constraintBlock("generic", {"BodyIDs = 3, 4", "dxFixed = yes"}),
       {},
       {},
       "ERROR: Type of constraint <generic> not valid!\n"},
      {"translational lock without Location",
       generic("c", {"BodyIDs = 3, 0", "azFixed = yes", "dxFixed = yes"}),
       {},
       {},
       missingLocation},
      {"a later lock fails: the earlier ones stay, no state entry",
       generic("c", {"BodyIDs = 3, 4", "axFixed = yes", "ayFixed = yes", "dzFixed = yes"}),
       {rotFix, rotFix},
       {},
       missingLocation},
      {"a block after a failed lock continues the numbering",
       generic("a", {"BodyIDs = 3, 4", "axFixed = yes", "dzFixed = yes"}) +
           generic("b", {"BodyIDs = 3, 4", location, "dxFixed = yes", "ayFixed = yes"}),
       {rotFix, transFix, rotFix},
       {2},
       missingLocation},
      {"gear against ground",
       constraintBlock("Gear", {"BodyIDs = 3, 0"}),
       {},
       {},
       "ERROR: Gear-Constraint can only be defined between two rigid bodies!\n"},
      {"fixed joint with an unknown body",
       constraintBlock("FixRiBoFleBo", {"BodyIDs = 3, 9"}),
       {},
       {},
       "ERROR: please provide valid body IDs!\n"},
      {"fixed joint between rigid bodies",
       constraintBlock("FixRiBoFleBo", {"BodyIDs = 3, 4"}),
       {},
       {},
       "ERROR: second body ID must be a flexible body!\n"},
      {"gear between two bodies",
       constraintBlock("Gear",
                       {"BodyIDs = 3, 4", "LocationBody1 = 0, 0, 0", "LocationBody2 = 1, 0, 0",
                        "VectorBody1 = 0, 0, 1", "VectorBody2 = 0, 0, 1", "Multiplier = 1, 2"}),
       {"MBS_RiBo_RiBo_GearJoint"},
       {0},
       ""},
  };

  for (const Case& test : cases) {
    SCOPED_TRACE(test.title);
    // Bodies 3 and 4 exist in each case, so 0 stands for ground and 9 names nothing.
    LockBench b(body("3", {0, 0, 0}) + body("4", {1, 0, 0}) + test.blocks);
    MBS_InternalModel* model = b.model;
    ASSERT_EQ(model->getNumOfBodies(), 2u);
    // The loops below index by the expected lists, so a wrong count has to stop the test here. The
    // model's error text is printed because it usually tells why a lock is missing.
    ASSERT_EQ(model->externalConstraints.size(), test.classes.size()) << model->errorString;
    for (unsigned i = 0; i < test.classes.size(); ++i) {
      EXPECT_EQ(model->externalConstraints[i]->getClassName(), test.classes[i]);
      // The index equals the position even after a failed lock: the failure uses up no number, so
      // the next block goes on without a gap.
      EXPECT_EQ(model->externalConstraints[i]->constraintIndex, i);
    }
    // Each constraint in the table, the gear included, removes one degree of freedom.
    EXPECT_EQ(model->getNumOfExternalConstraintDof(), test.classes.size());
    // the locks between two bodies lie on the model's places one after the other in
    // constraint order: the terms of each kind, the C_q^T values of both kinds together
    const MBS_RiBo_RiBo_TransFix::ResidualTerms* nextTransFix = nullptr;
    const MBS_RiBo_RiBo_RotFix::ResidualTerms* nextRotFix = nullptr;
    const double* nextColumns = nullptr;
    // The first range may start anywhere; each later one must start where the one before it ended.
    // The pointer moves on even after a mismatch, so one gap gives one failure and not a chain of
    // them.
    auto follows = [&nextColumns](const double* columns, unsigned count) {
      const bool next = nextColumns == nullptr || columns == nextColumns;
      nextColumns = columns + count;
      return next;
    };
    // A constraint of neither type leaves the three pointers as they are, so the check holds
    // across it.
    for (const MBS_ExtConstraint* constraint : model->externalConstraints) {
      if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_TransFix*>(constraint)) {
        EXPECT_TRUE(nextTransFix == nullptr || lock->terms() == nextTransFix);
        // Each lock owns a single ResidualTerms, so the next lock of the same kind must sit one
        // element further.
        nextTransFix = lock->terms() + 1;
        EXPECT_TRUE(follows(lock->columnValues(), MBS_RiBo_RiBo_TransFix::columnCount));
      } else if (const auto* lock = dynamic_cast<const MBS_RiBo_RiBo_RotFix*>(constraint)) {
        EXPECT_TRUE(nextRotFix == nullptr || lock->terms() == nextRotFix);
        nextRotFix = lock->terms() + 1;
        EXPECT_TRUE(follows(lock->columnValues(), MBS_RiBo_RiBo_RotFix::columnCount));
      }
    }
    ASSERT_EQ(model->constraintStates.size(), test.states.size());
    // An expected -1 must match a null pointer; other values must match the very object in
    // externalConstraints, not an equal copy.
    for (unsigned j = 0; j < test.states.size(); ++j)
      EXPECT_EQ(model->constraintStates[j],
                test.states[j] < 0 ? nullptr : model->externalConstraints[test.states[j]]);

    if (test.message.empty()) {
      EXPECT_EQ(model->errorString, "");
    } else {
      // The first block is the right one for the header in each failing case; where a case has two
      // blocks, the first is the one that fails.
      const IO_DataModelBlock* block = b.built.block("Constraint", 0);
      const std::string header =
          "In Block <Constraint> prior to line number " + std::to_string(block->lineNumber) + ":\n";
      // The whole string is compared, so a second message or a repeated one would fail the case
      // too.
      EXPECT_EQ(model->errorString, "\n" + header + test.message);
    }
  }
}

// The locks of one block have the frame and bodies that the base reading the block alone
// finds, with a turned body 1 and an orientation that orthonormalisation changes.
TEST(createConstraintFromBlock, LocksOfOneBlockHaveTheFrameOfTheBlock) {
  // A turn about the third axis with cosine 0.6 and sine 0.8. Together with the shifted origin of
  // body 3 it makes local and global frames differ, so a mix-up of the two shows.
  const std::vector<double> turned = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};
  // Flattens 3 + 9 + 3 + 9 = 24 numbers into one vector, so that a single comparison covers the
  // frame. The comparison is exact, without a tolerance.
  auto frame = [](const MBS_ExtConstraint* k) {
    std::vector<double> v(k->location.data, k->location.data + 3);
    v.insert(v.end(), k->orientation.data, k->orientation.data + 9);
    v.insert(v.end(), k->localLocation.data, k->localLocation.data + 3);
    v.insert(v.end(), k->localOrientation.data, k->localOrientation.data + 9);
    return v;
  };
  // Runs once with a second body and once against ground.
  for (const std::string second : {"4", "0"}) {
    SCOPED_TRACE(second);
    // The first two triples of the orientation, (2, 1, 0) and (1, 3, 0), have the dot product 5
    // and are not of unit length, so the values read cannot be used unchanged as a frame.
    LockBench b(body("3", {0.1, 0.2, 0.3}, turned) + body("4", {1, 0, 0}) +
                generic("c", {"BodyIDs = 3, " + second, "Location = 0.5, -0.25, 0.75",
                              "ConstraintOrientation = 2, 1, 0, 1, 3, 0, 0.5, 0, 4",
                              "dxFixed = yes", "axFixed = yes", "dyFixed = yes", "ayFixed = yes",
                              "dzFixed = yes", "azFixed = yes"}));
    MBS_InternalModel* model = b.model;
    ASSERT_EQ(model->externalConstraints.size(), 6u) << model->errorString;
    // The reference is built directly from the same block, after the model has made its own six
    // locks.
    MBS_ExtConstraint alone(b.built.block("Constraint", 0), model, 6, 1);
    ASSERT_EQ(alone.errorString, "");
    EXPECT_EQ(alone.bodies[0], model->getBodyByID("3"));
    // Ground is represented by a null second body.
    EXPECT_EQ(alone.bodies[1], second == "0" ? nullptr : model->getBodyByID("4"));
    for (const MBS_ExtConstraint* lock : model->externalConstraints) {
      SCOPED_TRACE(lock->constraintIndex);
      EXPECT_EQ(lock->bodies, alone.bodies);
      EXPECT_EQ(frame(lock), frame(&alone));
    }
  }
}

// A second identifier that names no body, "00" included, is reported by the constraint bases
// (twice for two bodies), and the block makes nothing.
TEST(createConstraintFromBlock, UnknownBodiesAreReportedByTheLock) {
  LockBench b(
      body("3", {0, 0, 0}) + body("4", {1, 0, 0}) +
      generic("c", {"BodyIDs = 4, 00", "Location = 0, 0, 0", "dxFixed = yes", "dyFixed = yes"}));
  EXPECT_EQ(b.model->getNumOfExternalConstraints(), 0u);
  EXPECT_TRUE(b.model->constraintStates.empty());
  const std::string text = "ERROR: Body2 not found using bodyID: 00 of <c>!\n";
  const std::string& errors = b.model->errorString;
  const std::size_t first = errors.find(text);
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_NE(errors.find(text, first + 1), std::string::npos);
  // Together the three searches ask for exactly two reports. If the second were missing, the inner
  // search would return npos, adding 1 would wrap to 0, and the outer search would find the first
  // report again and fail here as well.
  EXPECT_EQ(errors.find(text, errors.find(text, first + 1) + 1), std::string::npos);
}

// "TimeMotion" takes the single-body motion when the second identifier is "0", whatever the
// first is, and the two-body motion otherwise.
TEST(createConstraintFromBlock, MakesTimeMotionsByTheSecondIdentifier) {
  // The name serves as both MeasureID and MeasureName, so a motion can refer to it by that one
  // word.
  auto measure = [](const std::string& name, const std::string& ids,
                    const std::string& coordinate) {
    return "Measure Translational\nMeasureID = " + name + "\nMeasureName = " + name +
           "\nBodyIDs = " + ids + "\nMeasureMode = disp\nMeasureCoordinate = " + coordinate +
           "\nMeasureLocation_Body1 = 0, 0, 0\nMeasureLocation_Body2 = 1, 0, 0\n"
           "IsStateMeasure = yes\nEndMeasure\n";
  };
  auto motion = [](const std::string& ids, const std::string& measureName) {
    return constraintBlock("TimeMotion",
                           {"BodyIDs = " + ids, "PointOfApplication_Body1 = 0, 0, 0",
                            "PointOfApplication_Body2 = 1, 0, 0", "Measure = " + measureName,
                            "MotionExpression = 0.1 * simtime[]"});
  };
  LockBench b(body("3", {0, 0, 0}) + body("4", {1, 0, 0}) + measure("X3", "3, 0", "X") +
              measure("D34", "3, 4", "Y") + motion("3, 0", "X3") + motion("3, 4", "D34") +
              generic("c", {"BodyIDs = 4, 0", "Location = 1, 0, 0", "dzFixed = yes"}) +
              motion("0, 0", "X3"));
  MBS_InternalModel* model = b.model;
  // Four constraint blocks are given, but the last motion fails, which leaves three. As it comes
  // last, it cannot shift the indices checked below.
  ASSERT_EQ(model->getNumOfExternalConstraints(), 3u) << model->errorString;
  EXPECT_EQ(model->externalConstraints[0]->getClassName(), "MBS_RiBo_Time_Motion");
  EXPECT_EQ(model->externalConstraints[1]->getClassName(), "MBS_RiBo_RiBo_Time_Motion");
  EXPECT_EQ(model->externalConstraints[2]->getClassName(), "MBS_RiBo_Ground_TransFix");
  EXPECT_EQ(model->externalConstraints[2]->constraintIndex, 2u);
  // Each successful block makes one constraint here, so the state entries equal the constraint
  // list; the failed motion adds no entry.
  EXPECT_EQ(model->constraintStates,
            (std::vector<MBS_ExtConstraint*>(model->externalConstraints.begin(),
                                             model->externalConstraints.end())));
  // the last motion is a single-body one whose body 1 does not exist
  EXPECT_NE(model->errorString.find("ERROR: Body1 not found using bodyID: 0 of <c>!\n"),
            std::string::npos)
      << model->errorString;
}
