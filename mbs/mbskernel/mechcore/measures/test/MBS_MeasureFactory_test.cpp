/*
 * Checks how a "Measure" input block becomes a measure object or a refusal. The tests append
 * blocks from measureText to the text of two bodies, let MBS_TestModel read the whole and look at
 * the internal model: the class and label of what was built, or the exact error text with no
 * measure added. Where a block has more than one fault, the message that comes out shows the order
 * of the factory's checks. The last test takes good and bad blocks together through to the result
 * file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_MeasureResultFileWriter.h"
#include "MBS_MeasureTestBench.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"

using measure_test::twoBodies;

namespace {

// Starts at the closing bracket of the key name, so the caller puts "ERROR: Key <" and the name in
// front.
const char* missingKey = "> not found in read list of keys! Please check your input file!\n";

// A "Measure" block with the keys every measure class needs; an empty mode or coordinate
// leaves that key out, an empty ids leaves out "BodyIDs".
std::string measureText(const std::string& subName, const std::string& ids, const std::string& mode,
                        const std::string& coordinate, const std::string& id = "41") {
  // The fixed keys go into each block whether or not the class reads them; the cases that expect
  // an empty error string show that surplus keys are not reported. The name M_41 comes back as the
  // label m_41.
  std::string text =
      "Measure " + subName + "\nMeasureID = " + id + "\nMeasureName = M_" + id + "\n";
  if (!ids.empty()) text += "BodyIDs = " + ids + "\n";
  if (!mode.empty()) text += "MeasureMode = " + mode + "\n";
  if (!coordinate.empty()) text += "MeasureCoordinate = " + coordinate + "\n";
  return text +
         "MeasureLocation_Body1 = 1.5, 2, 3\n"
         "MeasureLocation_Body2 = -1, 0, 2\n"
         "MeasureVec = 1, 0, 0\n"
         "MeasurePlaneVec1 = 1, 0, 0\n"
         "MeasurePlaneVec2 = 0, 1, 0\n"
         "Component = 2\n"
         "EulerParameterIndex = 3\n"
         "IsStateMeasure = yes\n"
         "EndMeasure\n";
}

// "In Block <Measure> prior to line number N:\n" of a block that closes on the last line
std::string heading(const std::string& tvs) {
  // The text ends with a line break, so their count is the number of the last line. The heading
  // therefore fits a text whose faulty block comes last.
  unsigned lines = 0;
  for (char c : tvs) lines += c == '\n';
  return "In Block <Measure> prior to line number " + std::to_string(lines) + ":\n";
}

// In each case one of className and message is empty; an empty className means the block must be
// refused with that message.
struct Case {
  std::string subName, ids, mode, coordinate;
  // class of the measure built, or the message after the block heading
  std::string className, message;
};

}  // namespace

TEST(createMeasureFromBlock, ClassOrMessageOfEachBlock) {
  // Messages from the block reader are followed by one more line break, unlike the factory's own,
  // which end with a single one.
  const std::string notFound = std::string("ERROR: Key <MeasureMode") + missingKey + "\n";
  // the block reader's own message for "BodyIDs = 2"
  IO_DataModelBlock oneId("Measure", "1", "M", "/tmp");
  // A stand-alone block asked for the same key supplies the expected text, so a new wording in the
  // reader does not break the last case of the table.
  oneId.addKeyValue("BodyIDs", "2");
  std::vector<std::string> ids;
  oneId.getValue("BodyIDs", &ids);
  const std::string wrongCount = oneId.errorString;
  // An empty text would mean that the reader accepts a single ID, and the last case would have no
  // reason to expect.
  ASSERT_NE(wrongCount, "");
  // The model has bodies 1 and 2, so a case that names body 3, 4 or 5 and expects a message on the
  // mode or the IDs shows that those checks come before the body lookup. Upper and lower case
  // matter: Disp, x, angle and rotational are refused. One-body blocks report the mode or the
  // coordinate alone, two-body Translational blocks the combination.
  const std::vector<Case> cases = {
      // one body against the ground frame
      {"Translational", "2, 0", "disp", "X", "MBS_RefFrameMeasureRiBo_XDisp", ""},
      {"Translational", "2, 0", "disp", "Y", "MBS_RefFrameMeasureRiBo_YDisp", ""},
      {"Translational", "2, 0", "disp", "Z", "MBS_RefFrameMeasureRiBo_ZDisp", ""},
      {"Translational", "2, 0", "disp", "XYZ", "MBS_RefFrameMeasureRiBo_XYZDisp", ""},
      {"Translational", "2, 0", "vel", "X", "MBS_RefFrameMeasureRiBo_XVel", ""},
      {"Translational", "2, 0", "vel", "Y", "MBS_RefFrameMeasureRiBo_YVel", ""},
      {"Translational", "2, 0", "vel", "Z", "MBS_RefFrameMeasureRiBo_ZVel", ""},
      {"Translational", "2, 0", "vel", "XYZ", "MBS_RefFrameMeasureRiBo_XYZVel", ""},
      {"Translational", "2, 0", "acc", "X", "MBS_RefFrameMeasureRiBo_XAcc", ""},
      {"Translational", "2, 0", "acc", "Y", "MBS_RefFrameMeasureRiBo_YAcc", ""},
      {"Translational", "2, 0", "acc", "Z", "MBS_RefFrameMeasureRiBo_ZAcc", ""},
      {"Translational", "2, 0", "acc", "XYZ", "", "ERROR: MeasureCoordinate <XYZ> not valid!\n"},
      {"Translational", "2, 0", "disp", "x", "", "ERROR: MeasureCoordinate <x> not valid!\n"},
      {"Translational", "2, 0", "Disp", "X", "", "ERROR: MeasureMode <Disp> not valid!\n"},
      {"Translational", "2, 0", "", "X", "", notFound},
      {"Rotational", "2, 0", "", "Angle", "MBS_RefFrameMeasureRiBo_Angle", ""},
      {"Rotational", "2, 0", "", "AngleVel", "MBS_RefFrameMeasureRiBo_AngleVel", ""},
      {"Rotational", "2, 0", "", "LocalAngleVel", "MBS_SingleRiBo_LocalAngleVel", ""},
      {"Rotational", "2, 0", "", "angle", "", "ERROR: MeasureCoordinate <angle> not valid!\n"},
      {"EP", "2, 0", "", "", "MBS_RefFrameMeasureRiBo_EP", ""},
      {"EP", "2, 3", "", "", "", "ERROR: Second BodyID must be 0!\n"},
      {"FlexTranslational", "4, 0", "vel", "X", "", "ERROR: MeasureMode <vel> not valid!\n"},
      {"FlexTranslational", "4, 5", "disp", "X", "", "ERROR: Second BodyID must be 0!\n"},
      // two bodies
      {"Translational", "2, 1", "disp", "XYZ", "MBS_RiBoRiBoMeasure_Diff_GlobalDistance", ""},
      {"Translational", "2, 1", "disp", "Y", "MBS_RiBoRiBoMeasure_Diff_x", ""},
      {"Translational", "2, 1", "vel", "XYZ", "MBS_RiBoRiBoMeasure_Diff_GlobalVel", ""},
      {"Translational", "2, 1", "vel", "Z", "MBS_RiBoRiBoMeasure_Vel_x", ""},
      {"Translational", "2, 1", "acc", "X", "",
       "ERROR: Combination of MeasureMode <acc> and MeasureCoordinate <X> not valid!\n"},
      {"Translational", "2, 1", "Disp", "X", "",
       "ERROR: Combination of MeasureMode <Disp> and MeasureCoordinate <X> not valid!\n"},
      {"Rotational", "2, 1", "", "Angle", "MBS_RiBoRiBoMeasure_Diff_Angle", ""},
      {"Rotational", "2, 1", "", "AngleVel", "MBS_RiBoRiBoMeasure_Diff_AngleVel", ""},
      {"Rotational", "2, 1", "", "LocalAngleVel", "",
       "ERROR: MeasureCoordinate <LocalAngleVel> not valid!\n"},
      // refused before the sub-name is looked at
      {"Translational", "0, 5", "disp", "X", "",
       "ERROR: Check BodyIDs, either Body-Ground or Body-Body Measure is valid\n"},
      {"Bogus", "0, 3", "disp", "X", "",
       "ERROR: Check BodyIDs, either Body-Ground or Body-Body Measure is valid\n"},
      {"rotational", "2, 0", "", "Angle", "", "ERROR: Type of measure: rotational not valid!\n"},
      {"Translational", "", "disp", "X", "",
       std::string("ERROR: Key <BodyIDs") + missingKey + "\n"},
      {"Translational", "2", "disp", "X", "", wrongCount + "\n"},
  };
  for (const Case& c : cases) {
    const std::string tvs = twoBodies() + measureText(c.subName, c.ids, c.mode, c.coordinate);
    // A fresh model for each case keeps the errors of one block out of the next comparison.
    MBS_TestModel built(tvs);
    SCOPED_TRACE(c.subName + " " + c.ids + " " + c.mode + " " + c.coordinate);
    MBS_InternalModel* model = built.internal();
    if (!c.className.empty()) {
      EXPECT_EQ(model->errorString, "");
      // ASSERT, because the lines below index the first measure.
      ASSERT_EQ(model->measures.size(), 1u);
      EXPECT_EQ(model->measures[0]->getClassName(), c.className);
      EXPECT_EQ(model->measures[0]->label, "m_41");
    } else {
      EXPECT_EQ(model->measures.size(), 0u);
      // The model's string begins with a line break ahead of the block heading.
      EXPECT_EQ(model->errorString, "\n" + heading(tvs) + c.message);
    }
  }
}

TEST(createMeasureFromBlock, RotationalWithoutCoordinate) {
  // The missing key does not stop the factory here: it goes on with an empty coordinate, which is
  // refused in turn, so two messages appear. A missing MeasureMode in the table above gives its
  // own message alone.
  const std::string tvs = twoBodies() + measureText("Rotational", "2, 0", "", "");
  MBS_TestModel built(tvs);
  EXPECT_EQ(built.internal()->measures.size(), 0u);
  EXPECT_EQ(built.internal()->errorString, "\n" + heading(tvs) + "ERROR: Key <MeasureCoordinate" +
                                               missingKey +
                                               "ERROR: MeasureCoordinate <> not valid!\n");
}

TEST(createMeasureFromBlock, MeasureWithConstructionErrorIsDropped) {
  // body 9 does not exist: only the measure's own message reaches the model
  const std::string tvs = twoBodies() + measureText("Translational", "9, 0", "disp", "Z");
  MBS_TestModel built(tvs);
  EXPECT_EQ(built.internal()->measures.size(), 0u);
  // The number after "of" is the measure's ID, 41.
  EXPECT_EQ(built.internal()->errorString,
            "\n" + heading(tvs) + "ERROR: Body not found using bodyID: 9 of <41>!\n");
  // status() holds the same report without the leading line break and with one more at the end.
  EXPECT_EQ(built.status(), heading(tvs) + "ERROR: Body not found using bodyID: 9 of <41>!\n\n");

  const std::string pair = twoBodies() + measureText("Translational", "2, 8", "disp", "XYZ");
  MBS_TestModel twoBody(pair);
  EXPECT_EQ(twoBody.internal()->measures.size(), 0u);
  EXPECT_EQ(twoBody.internal()->errorString,
            "\n" + heading(pair) + "ERROR: Body2 not found using bodyID: 8 of <41>!\n");
}

TEST(createMeasureFromBlock, MeasureResultFileListsTheValidMeasures) {
  // Blocks 52 (acc with XYZ) and 54 (no body 9) are refused. The other three are kept in input
  // order, so a bad block does not stop the reading of later ones.
  const std::string tvs = twoBodies() + measureText("Translational", "1, 0", "disp", "X", "51") +
                          measureText("Translational", "1, 0", "acc", "XYZ", "52") +
                          measureText("EP", "2, 0", "", "", "53") +
                          measureText("Rotational", "9, 0", "", "AngleVel", "54") +
                          measureText("Translational", "1, 2", "disp", "XYZ", "55");
  MBS_TestModel built(tvs);
  MBS_InternalModel* model = built.internal();
  ASSERT_EQ(model->measures.size(), 3u);
  EXPECT_EQ(model->getNumOfMeasures(), 3u);
  EXPECT_EQ(model->measures[0]->identifier, "51");
  EXPECT_EQ(model->measures[1]->identifier, "53");
  EXPECT_EQ(model->measures[2]->identifier, "55");

  // The initial data go into q and qd and the model is updated from them before the writer runs,
  // so the row belongs to the initial state.
  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  const std::string path = built.dir.file("model.mrf");
  {
    MBS_MeasureResultFileWriter writer(path, model, false);
    ASSERT_TRUE(writer.openResultFile());
    writer.writeHeader();
    // The multiplier vector is null; the displacement, Euler parameter and distance written here
    // do without one.
    writer.writeRow(0.0, &q, &qd, &qdd, nullptr);
    // Closed before the read below, so that buffered text has reached the file.
    writer.closeResultFile();
  }
  const std::string text = MBS_TestDir::read(path);
  // The IDs stand in the order of model->measures, as do the values checked next.
  EXPECT_NE(text.find("\n51 53 55\n"), std::string::npos) << text;
  // X of (1.5, 2, 3) against (-1, 0, 2); e3 of body 2 turned by 90 degrees about z; the
  // distance of the points (1.5, 2, 3) and (-1, 0, 2)
  EXPECT_NE(text.find("2.500000000000E+00 \n7.071067811865E-01 \n3.354101966250E+00 \n"),
            std::string::npos)
      << text;
}
