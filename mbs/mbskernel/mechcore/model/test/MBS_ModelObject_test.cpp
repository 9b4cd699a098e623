/*
 * Covers what a model object takes from its input block, how its messages spread to the model and
 * the status file, and what remains when a built model is copied as a plain MBS_Model. The objects
 * are made directly from small blocks, with a null model where no messages are needed. The message
 * test uses a real output manager in a temporary directory and reads the file back.
 */
#include <gtest/gtest.h>

#include <string>

#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "MBS_Model.h"
#include "MBS_ModelObject.h"
#include "MBS_ModelTestFiles.h"

namespace {

// Only the name varies, so the expected identifier is uuid-7 for every block made here.
IO_DataModelBlock makeBlock(const std::string& name) {
  return IO_DataModelBlock("Measure", "uuid-7", name, 12, "/tmp");
}

}  // namespace

TEST(MBS_ModelObject, IdentityAndActiveFlagFromTheBlock) {
  struct Case {
    const char* activeValue;  // null: no key
    bool active;
    bool blockError;
  };
  // Yes and no are recognized in either case. A missing key means active without an error, while
  // an unknown value also leaves the object active but marks the block as faulty.
  const Case cases[] = {{nullptr, true, false},
                        {"NO", false, false},
                        {"Yes", true, false},
                        {"no", false, false},
                        {"maybe", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activeValue ? c.activeValue : "(absent)");
    IO_DataModelBlock block = makeBlock("Body_A");
    if (c.activeValue) block.addKeyValue("active", c.activeValue);
    MBS_ModelObject object(&block, nullptr);
    EXPECT_EQ(object.identifier, "uuid-7");
    // Construction lowers the case of the name; modifyModelElement further below does not.
    EXPECT_EQ(object.label, "body_a");
    EXPECT_EQ(object.active, c.active);
    EXPECT_EQ(block.isErrorOccured(), c.blockError);
    // the base leaves the block's messages to the derived element
    EXPECT_TRUE(object.errorString.empty());
  }
}

TEST(MBS_ModelObject, ModifyKeepsTheNameAsWrittenAndTheIdentifier) {
  IO_DataModelBlock block = makeBlock("Body_A");
  MBS_ModelObject object(&block, nullptr);

  // All three inputs differ from the first block, yet just the name and the flag are taken over.
  IO_DataModelBlock changed("Measure", "other-id", "Body_B", 20, "/tmp");
  changed.addKeyValue("active", "no");
  object.modifyModelElement(&changed);
  EXPECT_EQ(object.label, "Body_B");
  EXPECT_EQ(object.identifier, "uuid-7");
  EXPECT_FALSE(object.active);

  // A null block changes nothing.
  object.modifyModelElement(nullptr);
  EXPECT_EQ(object.label, "Body_B");
}

TEST(MBS_ModelObject, ErrorTextsReachTheModelAndTheStatusFile) {
  MBS_TestDir dir;
  IO_OutputManager output(dir.path, "m", dir.file("m.status"), false, true);
  MBS_Model model(nullptr, &output);
  IO_DataModelBlock block = makeBlock("x");
  MBS_ModelObject object(&block, &model);

  // by value: the model keeps "\n" + text, the status file text + "\n"
  object.appendErrorString(std::string("ERROR: first WARNING!"));
  // by pointer: no leading newline in the model, same line in the status file
  std::string second = "second";
  object.appendErrorString(&second);

  // The object's own text gets no separator in either form, so the two messages run together.
  EXPECT_EQ(object.errorString, "ERROR: first WARNING!second");
  EXPECT_EQ(model.errorString, "\nERROR: first WARNING!second");
  EXPECT_EQ(MBS_TestDir::read(dir.file("m.status")), "ERROR: first WARNING!\nsecond\n");
  // The file is closed again after a message, which lets it be read while the manager still
  // exists.
  EXPECT_FALSE(output.statusOutput->isOpen);
}

TEST(MBS_Model, CopyIsAPlainModelWithNeutralAnswers) {
  MBS_TestModel built(rigidBodyBlock("Body_A", "1"));
  ASSERT_TRUE(built.model);
  EXPECT_EQ(built.model->getClassName(), "MBS_InternalModel");

  // Copying into the base type drops the derived part: the stored counts 7 and 1 come along, but
  // virtual queries now get the base's neutral answers, such as zero bodies.
  MBS_Model copy(*built.model);
  EXPECT_EQ(copy.getClassName(), "MBS_Item");
  EXPECT_EQ(copy.getNumOfPhysicalDof(), 7u);
  EXPECT_EQ(copy.getNumOfInnerConstraintDof(), 1u);
  EXPECT_EQ(copy.getNumOfExternalConstraintDof(), 0u);
  EXPECT_EQ(copy.getNumOfAllDofInModel(), 8u);
  // The stale text proves that the call replaces the string.
  std::string name = "stale";
  copy.getModelName(&name);
  EXPECT_EQ(name, "model");

  EXPECT_EQ(copy.getNumOfBodies(), 0u);
  EXPECT_EQ(copy.getNumOfTransDofOfBody(0), 0u);
  EXPECT_EQ(copy.getNumOfMeasures(), 0u);
  EXPECT_EQ(copy.getConstraintID(0), "");
  EXPECT_TRUE(copy.isFinalStateReached());
  EXPECT_EQ(copy.createModelRelatedMatrix(0, 0, nullptr, nullptr, nullptr, nullptr, false),
            nullptr);
  std::string label = "stale";
  copy.getMeasureLabel(0, &label);
  EXPECT_EQ(label, "");

  MBS_Model assigned(nullptr, nullptr);
  assigned = copy;
  const auto& self = assigned;  // self-assignment, through a reference the compiler does not flag
  assigned = self;
  EXPECT_EQ(assigned.getNumOfAllDofInModel(), 8u);
  assigned.getModelName(&name);
  EXPECT_EQ(name, "model");
}
