/*
 * Feeds complete solver-input texts to a model and checks which force objects come out and what
 * error text the model holds. Each text consists of two rigid bodies followed by one or more force
 * blocks, and building the test model runs the whole path from text to force list. A table case
 * expects either exactly one force of a named class with no error text, or no force and an exact
 * message. The helpers compute the variable parts of those messages, namely the line number and
 * the expression error, from the same input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBS_Force.h"
#include "MBS_ForceTestBench.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"

using force_test::bodyBlock;
using force_test::forceBlock;

namespace {

// Only the tail of the message: each use puts "ERROR: Key <" and the key's name in front. It
// already ends in a newline, so messages for several keys can simply be joined.
const char* missingKey = "> not found in read list of keys! Please check your input file!\n";

// Rigid bodies "3" and "4", then one force block.
std::string modelText(const std::string& force) {
  // The identifiers 3 and 4 differ from the indices 0 and 1, so mixing up the two would show.
  return bodyBlock("3") + bodyBlock("4", "2.0", "0, 1, 0") + force;
}

// "In Block <Force> prior to line number N:\n" of the force block, the last of the text
std::string heading(const std::string& tvs) {
  // The reported number equals the count of all lines, since the force block ends the text. Two
  // body blocks take 10 lines each and a force block 4 plus its keys, so a block with two keys
  // gives 20 + 6 = 26.
  unsigned lines = 0;
  for (char c : tvs) lines += c == '\n';
  return "In Block <Force> prior to line number " + std::to_string(lines) + ":\n";
}

// The error text of an expression of the model; the factory passes it on.
std::string expressionError(const std::string& text) {
  // A model with the same bodies but no force, so the expression meets the same names as in the
  // case under test and the error text holds nothing else.
  MBS_TestModel empty(modelText(""));
  MBS_FunctionExpression expression(empty.internal(), text);
  return expression.getErrorString();
}

struct Case {
  // Each line of keys must end in a newline, because forceBlock puts "EndForce" directly after
  // them.
  std::string subName, keys;
  // class of the force built, or the message after the block heading (empty: none at all)
  std::string className, message;
};

}  // namespace

TEST(createForceFromBlock, ElementOrMessageOfEachBlock) {
  // Holds application points for both bodies, so one text serves the body-ground and the body-body
  // case; the extra point does no harm with ground.
  const std::string good =
      "ForceExpression = 10*simtime[]\n"
      "PointOfApplication_Body1 = 1, 2, 3\n"
      "PointOfApplication_Body2 = 0, 1, 0\n"
      "ForceDirectionType = SpaceFixed\n"
      "ForceDirection = 0, 0, 1\n";
  const std::string goodTorque = "TorqueExpression = 10\nAxisType = BodyFixed\nAxis = 0, 1, 0\n";
  const std::string bodyGround =
      "ERROR: Check BodyIDs, either Body-Ground or Body-Body Force is valid\n";
  const std::string torqueIds =
      "ERROR: Check BodyIDs, either Body-Ground or Body-Body Torque is valid\n";
  const std::string badExpression = "meaval[nothing]";
  // A second entry in the model's text, with its own leading newline and heading. The 26 is fixed
  // and fits only a block with two keys; the lap-joint case, with one key, replaces it by 25.
  const std::string refused =
      "\nIn Block <Force> prior to line number 26:\nERROR: The force of this block is not "
      "created!\n";
  std::string missingContactKeys;
  // The list follows the order in which the element reads its keys. The texts are compared whole,
  // so a change of that order breaks the case even if the same keys are missing.
  for (const char* key :
       {"Path2ContactSurface1", "Path2ContactSurface2", "YoungsModulus1", "YoungsModulus2",
        "PoissonsRatio1", "PoissonsRatio2", "LayerThickness1", "LayerThickness2",
        "IsNumericJacobiRequired", "Task", "MaxPenetration", "DampingCompression",
        "DampingExpansion", "ModeOfDampingTransition", "DepthOfDampingTransition",
        "SlidingFrictionCoeff", "FrictionRegularizationVelocity"})
    missingContactKeys += std::string("ERROR: Key <") + key + missingKey;
  // Sub-names are case-sensitive, as "genericforce" shows, and ground must be the second
  // identifier: "0, 3" is refused where "3, 0" works. For TireForce "2,5" and FlexBodyJointForce
  // "4,5" the form of the pair is judged before any lookup, since the unknown body 5 brings no
  // "not found" message.
  const std::vector<Case> cases = {
      {"genericforce", "BodyIDs = 3, 0\n" + good, "",
       "ERROR: Type of force: genericforce not valid!\n"},
      {"ModalForceSubroutine", "BodyIDs = 3, 0\n", "", ""},
      {"Gravity", "GravityAccVector = 0, 0, -9.81\n", "MBS_GravityForce", ""},
      // expression forces
      {"GenericForce", "BodyIDs = 3, 0\n" + good, "MBS_SingleRiBoForceVector", ""},
      {"GenericForce", "BodyIDs = 3, 4\n" + good, "MBS_RiBoRiBoForceVector", ""},
      {"GenericTorque", "BodyIDs = 3, 0\n" + goodTorque, "MBS_SingleRiBoTorqueVector", ""},
      {"GenericTorque", "BodyIDs = 3, 4\n" + goodTorque, "MBS_RiBoRiBoTorqueVector", ""},
      {"GenericForce", "BodyIDs = 0, 3\n" + good, "", bodyGround},
      {"GenericForce", "BodyIDs = 0, 0\n" + good, "", bodyGround},
      {"GenericTorque", "BodyIDs = 0, 3\n" + goodTorque, "", torqueIds},
      {"GenericTorque", "BodyIDs = 3, 0\n", "",
       std::string("ERROR: Key <TorqueExpression") + missingKey + "\n"},
      // its texts lack "ERROR": the model learns that the force is missing
      {"GenericForce", "BodyIDs = 0, 3\nForceExpression = " + badExpression + "\n", "",
       "Please check the expression after <ForceExpression>\n" + expressionError(badExpression) +
           "\n" + refused},
      {"GenericTorque", "BodyIDs = 3, 4\nTorqueExpression = " + badExpression + "\n", "",
       "ERROR: Please check the expression after <TorqueExpression>\n" +
           expressionError(badExpression) + "\n"},
      // kinds of later versions: their own checks first; user-subroutine forces
      {"ExternalSubroutine", "BodyIDs = 3, 0\nForceDirectionType = In-line-of-sight\n", "",
       "ERROR: ForceDirectionType <In-line-of-sight> not valid!\n"},
      {"ExternalSubroutine", "BodyIDs = 3, 0\nForceDirectionType = bodyfixed\n", "",
       "ERROR: ForceDirectionType <bodyfixed> not valid!\n"},
      {"ExternalSubroutine", "BodyIDs = 0, 3\nForceDirectionType = BodyFixed\n", "", bodyGround},
      // the element reads its own keys
      {"ExternalSubroutine", "BodyIDs = 3, 4\nForceDirectionType = SpaceFixed\n", "",
       std::string("ERROR: Key <Path2Dll") + missingKey + "ERROR: Key <PointOfApplication_Body1" +
           missingKey + "ERROR: Key <PointOfApplication_Body2" + missingKey},
      {"ExternalSubroutine", "BodyIDs = 3, 0\nForceDirectionType = BodyFixed\n", "",
       std::string("ERROR: Key <Path2Dll") + missingKey + "ERROR: Key <PointOfApplication_Body1" +
           missingKey},
      {"TireForce", "BodyIDs = 2,5\n", "",
       "ERROR: TireForce can only act between body and ground. BodyIDs <2,5> not valid!\n"},
      // the tyre element refuses a block without a tyre
      {"TireForce", "BodyIDs = 3,0\n", "",
       std::string("ERROR: Key <Path2TirePar") + missingKey +
           "ERROR in MBS_SingleRiBoTireForce: no tyre made from the block!\n"},
      {"TireForce", "", "", std::string("ERROR: Key <BodyIDs") + missingKey + "\n"},
      {"FlexBodyJointForce", "BodyIDs = 4,5\n", "",
       "ERROR: FlexBodyJointForce can only act on one flexible body. BodyIDs <4,5> not valid!\n"},
      // the lap-joint element refuses a rigid body
      {"FlexBodyJointForce", "BodyIDs = 4,0\n", "",
       "FleBo_JointForce only can act on a flexible body!\n" +
           std::string(refused).replace(refused.find("26"), 2, "25")},
      // the contact element reads its keys in order; the surface poses are optional
      {"RigidContact", "BodyIDs = 3,4\n", "", missingContactKeys},
  };
  for (const Case& c : cases) {
    const std::string tvs = modelText(forceBlock(c.subName, c.keys));
    SCOPED_TRACE(c.subName + ": " + c.keys);
    // A new model for every case, so neither forces nor error text carry over and whole texts can
    // be compared.
    MBS_TestModel built(tvs);
    MBS_InternalModel* model = built.internal();
    if (!c.className.empty()) {
      EXPECT_EQ(model->forces.size(), 1u);
      // The count is tested again because EXPECT_EQ does not stop: a wrong count must not lead to
      // reading a missing element, and the remaining cases should still run.
      if (model->forces.size() == 1) {
        EXPECT_EQ(model->forces[0]->getClassName(), c.className);
      }
      EXPECT_EQ(model->getErrorString(), "");
    } else {
      EXPECT_TRUE(model->forces.empty());
      // The model puts a newline before the heading. A case with an empty message expects no text
      // whatever, not even the heading; ModalForceSubroutine is such a block, dropped in silence.
      EXPECT_EQ(model->getErrorString(), c.message.empty() ? "" : "\n" + heading(tvs) + c.message);
    }
  }
}

TEST(createForceFromBlock, FailedForcesLeaveNoGap) {
  // The two middle blocks fail for different reasons: "2" has no acceleration vector and "3" names
  // the unknown body 9. Good blocks on both sides show that a failure neither stops the reading
  // nor removes earlier forces.
  const std::string tvs =
      modelText(forceBlock("Gravity", "GravityAccVector = 0, 0, -1\n", "1") +
                forceBlock("Gravity", "ActivationTime = 1\n", "2") +
                forceBlock("GenericForce", "BodyIDs = 9, 0\nForceExpression = 1\n", "3") +
                forceBlock("Gravity", "GravityAccVector = 0, 0, -2\n", "4"));
  MBS_TestModel built(tvs);
  MBS_InternalModel* model = built.internal();
  // Must stop the test when it fails, because the next lines index the list.
  ASSERT_EQ(model->forces.size(), 2u);
  EXPECT_EQ(model->forces[0]->identifier, "1");
  // Block "4" ends up at index 1: a position in the list counts the forces built, not the blocks
  // read, so a force has to be identified by its identifier.
  EXPECT_EQ(model->forces[1]->identifier, "4");
  // the discarded forces' own texts reached the model
  EXPECT_NE(model->getErrorString().find(std::string("ERROR: Key <GravityAccVector") + missingKey),
            std::string::npos);
}
