/*
 * Tests the force, constraint, Lagrange multiplier and measure files with elements whose output is
 * known in advance. A test adds elements to the fixture's model, lets the manager write rows at
 * two times and checks the lines by index: a header of 18 lines, longer for forces, then per row a
 * time line and one line per written element. The last test shows that a row with a value that is
 * not finite leaves the file unchanged and does not stop later rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBS_MeasureResultFileWriter.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_ResultFileManager.h"
#include "MBS_ResultFileTestDoubles.h"

using results_test::elementBlock;
using results_test::rowValues;
using results_test::settingsBlock;
using results_test::splitLines;
using results_test::TestConstraint;
using results_test::TestForce;
using results_test::TestMeasure;

namespace {

// values base, base + 1, ..., base + n - 1
std::vector<double> sequence(double base, unsigned n) {
  std::vector<double> values;
  for (unsigned i = 0; i < n; ++i) values.push_back(base + i);
  return values;
}

// One rigid body; the tests add their forces, constraints and measures to the model, which
// owns and deletes them.
class ElementResultFiles : public ::testing::Test {
 protected:
  ElementResultFiles() : built(rigidBodyBlock("Body_A", "1")), model(built.internal()) {}

  // The force reports 24 consecutive values from base on, so a wrong order or a mixed-up force
  // shows in the numbers. With written false it has to be missing from both header and rows.
  void addForce(const std::string& id, double base, bool gravity = false, bool written = true) {
    model->forces.push_back(
        new TestForce(elementBlock("Force", id), model, base, gravity, written));
  }
  void addConstraint(const std::string& id, unsigned rows, double base, bool singleBody) {
    // Taken before the push, so it equals the position the new constraint gets in the list.
    const unsigned index = static_cast<unsigned>(model->externalConstraints.size());
    model->externalConstraints.push_back(
        new TestConstraint(elementBlock("Constraint", id), model, index, rows, base, singleBody));
    EXPECT_EQ(model->externalConstraints.back()->errorString, "");
    // Recounts after each constraint, so that a lambda vector created later has room for its rows.
    model->countModelDofs();
  }

  // The file of one settings key after rows at t = 0.5 and t = 1.
  std::vector<std::string> writeFile(const char* key, const std::string& ending) {
    // The vectors are created here and not in the fixture because lambda's size depends on the
    // constraints added by then.
    MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
    MBS_ModelConstraintDofVector lambda(model);
    // Gives each multiplier a value that tells its row: row 3 holds 0.75.
    for (unsigned i = 0; i < lambda.getNumOfConstraints(); ++i)
      lambda.wholeVector->data[i] = 0.25 * i;
    {
      IO_DataModelBlock settings = settingsBlock({key});
      MBS_ResultFileManager manager(model, built.output.get(), &settings);
      // One settings key must create exactly one writer.
      EXPECT_EQ(manager.writers.size(), 1u);
      EXPECT_TRUE(manager.writeResultsToFile(0.5, &q, &qd, &qdd, &lambda));
      EXPECT_TRUE(manager.writeResultsToFile(1.0, &q, &qd, &qdd, &lambda));
    }
    return splitLines(MBS_TestDir::read(built.dir.file("model" + ending)));
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
};

}  // namespace

TEST_F(ElementResultFiles, ForceFileWithGravityListsOnlyWrittenForces) {
  addForce("g1", 3.0, true);
  addForce("11", 100.0);
  addForce("lap", 500.0, false, false);
  addForce("g2", 0.0, true);  // the later gravity force is the one shown
  addForce("12", 200.0);
  const std::vector<std::string> lines = writeFile("WriteForceResultFile", ".frf");
  // Gravity adds its line, the acceleration and a separator: 21 header lines, then two rows of a
  // time line and two forces, 21 + 6 = 27.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[10], "Force Result File (.frf)");
  EXPECT_EQ(lines[11], "-----------------------------------");
  EXPECT_EQ(lines[12], "Gravity On (with acceleration:)");
  // Index 9 is where the two texts first differ: 'n' in "On", 'f' in "Off".
  EXPECT_EQ(lines[12][9], 'n');
  EXPECT_EQ(lines[13], "0 0 -9.81");
  EXPECT_EQ(lines[14], "-----------------------------------");
  EXPECT_EQ(lines[15], "Topology");
  // The gravity forces and the unwritten one are absent from the identifiers, and the rows below
  // follow the same selection.
  EXPECT_EQ(lines[17], "11 12");
  EXPECT_EQ(lines[19], "Data");
  EXPECT_EQ(lines[21], "5.000000000000E-01");
  EXPECT_EQ(rowValues(lines[22]), sequence(100.0, 24));
  EXPECT_EQ(rowValues(lines[23]), sequence(200.0, 24));
  EXPECT_EQ(lines[24], "1.000000000000E+00");
}

TEST_F(ElementResultFiles, ForceFileWithoutGravity) {
  addForce("11", -4.0);
  const std::vector<std::string> lines = writeFile("WriteForceResultFile", ".frf");
  // Without gravity there is no acceleration line: 20 header lines and two rows of two lines.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[12], "Gravity Off");
  EXPECT_EQ(lines[12][10], 'f');
  EXPECT_EQ(lines[13], "-----------------------------------");
  EXPECT_EQ(lines[14], "Topology");
  EXPECT_EQ(lines[16], "11");
  EXPECT_EQ(lines[18], "Data");
  EXPECT_EQ(lines[20], "5.000000000000E-01");
  EXPECT_EQ(rowValues(lines[21]), sequence(-4.0, 24));
}

TEST_F(ElementResultFiles, ConstraintFileWrites12Or24Values) {
  addConstraint("21", 1, 0.0, true);
  addConstraint("22", 3, 50.0, false);
  addConstraint("23", 1, 90.0, true);
  const std::vector<std::string> lines = writeFile("WriteConstraintForceResultFile", ".crf");
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[10], "Constraint Result File (.crf)");
  EXPECT_EQ(lines[14], "21 22 23");
  EXPECT_EQ(lines[18], "5.000000000000E-01");
  // A constraint on a single body writes 12 values, one between two bodies 24.
  EXPECT_EQ(rowValues(lines[19]), sequence(0.0, 12));
  EXPECT_EQ(rowValues(lines[20]), sequence(50.0, 24));
  // the buffers are reused: a body-ground constraint writes only the four it fills
  EXPECT_EQ(rowValues(lines[21]), sequence(90.0, 12));
}

TEST_F(ElementResultFiles, LagrangeFileWritesEachConstraintsRows) {
  addConstraint("21", 1, 0.0, true);
  addConstraint("22", 0, 0.0, false);
  addConstraint("23", 3, 0.0, false);
  const std::vector<std::string> lines = writeFile("WriteExtConstraintLagrangeResultFile", ".lrf");
  // 18 header lines and two rows of a time line and three constraint lines; the constraint without
  // rows keeps its line.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[10], "External Constraints Lagrange Multipliers Result File (.lrf)");
  EXPECT_EQ(lines[14], "21 22 23");
  // lambda = 0.25 * row; the inner row of the body comes first
  EXPECT_EQ(lines[19], "2.500000000000E-01 ");
  // Row 0 belongs to the body, row 1 to "21" and rows 2 to 4 to "23", giving 0.5, 0.75 and 1.0.
  // "22" has no rows, so its line is empty and shifts nothing.
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(rowValues(lines[21]), std::vector<double>({0.5, 0.75, 1.0}));
}

TEST_F(ElementResultFiles, FilesWithoutElements) {
  // constraint files exist without constraints: an empty identifier line, time lines only
  for (const char* ending : {".crf", ".lrf"}) {
    const std::vector<std::string> lines =
        writeFile(std::string(ending) == ".crf" ? "WriteConstraintForceResultFile"
                                                : "WriteExtConstraintLagrangeResultFile",
                  ending);
    // 18 header lines and two time lines. The body's own inner multiplier gets no line in the
    // Lagrange file.
    ASSERT_EQ(lines.size(), 20u) << ending;
    EXPECT_EQ(lines[14], "") << ending;
    EXPECT_EQ(lines[18], "5.000000000000E-01") << ending;
    EXPECT_EQ(lines[19], "1.000000000000E+00") << ending;
  }
}

TEST_F(ElementResultFiles, MeasureFileEvaluatesEachMeasure) {
  model->measures.push_back(new TestMeasure(elementBlock("Measure", "31"), model, 2.0));
  model->measures.push_back(new TestMeasure(elementBlock("Measure", "32"), model, -1.0));
  const std::vector<std::string> lines = writeFile("WriteMeasureResultFile", ".mrf");
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[10], "Measures Result File (.mrf)");
  EXPECT_EQ(lines[14], "31 32");
  // The measure's value is its factor times t: 2 * 0.5 = 1 and -1 * 0.5 = -0.5.
  EXPECT_EQ(lines[19], "1.000000000000E+00 ");
  EXPECT_EQ(lines[20], "-5.000000000000E-01 ");
  EXPECT_EQ(lines[22], "2.000000000000E+00 ");
  EXPECT_EQ(lines[23], "-1.000000000000E+00 ");

  MBS_MeasureResultFileWriter writer(built.dir.file("direct.mrf"), model, false);
  ASSERT_TRUE(writer.openResultFile());
  // Null vectors will do, as these measures depend on time alone.
  writer.writeRow(3.0, nullptr, nullptr, nullptr, nullptr);
  // lastValue keeps the value of the last measure, -1 * 3, while each measure holds its own, here
  // 2 * 3 = 6.
  EXPECT_EQ(writer.lastValue, -3.0);
  EXPECT_EQ(model->measures[0]->value, 6.0);
}

TEST_F(ElementResultFiles, RowNotFiniteLeavesTheFileAsItWas) {
  // a row longer than the stream's buffer, so that part of it reaches the file before its last
  // measure overflows
  const unsigned measures = 400;
  // Only the last factor is large enough to overflow at t = 1e300: 1e10 * 1e300 exceeds the double
  // range, while 2 * 1e300 is still finite. By then 399 lines of 21 characters, 8379 in all, have
  // been written.
  for (unsigned i = 0; i < measures; ++i)
    model->measures.push_back(new TestMeasure(elementBlock("Measure", std::to_string(i)), model,
                                              i + 1 < measures ? 2.0 : 1e10));
  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  MBS_ModelConstraintDofVector lambda(model);
  IO_DataModelBlock settings = settingsBlock({"WriteMeasureResultFile"});
  MBS_ResultFileManager manager(model, built.output.get(), &settings);
  const std::string path = built.dir.file("model.mrf");
  ASSERT_TRUE(manager.writeResultsToFile(0.5, &q, &qd, &qdd, &lambda));
  // Read while the manager still has the file open, so the first row must already have left the
  // stream's buffer.
  const std::string before = MBS_TestDir::read(path);
  EXPECT_FALSE(manager.writeResultsToFile(1e300, &q, &qd, &qdd, &lambda));
  // Identifiers run from 0, so the last of the 400 measures is 399.
  EXPECT_EQ(manager.getNonFiniteElement(), "measure <399>");
  EXPECT_EQ(MBS_TestDir::read(path), before);
  // the next row follows the last whole one
  EXPECT_TRUE(manager.writeResultsToFile(1.0, &q, &qd, &qdd, &lambda));
  manager.closeAllResultFiles();
  std::string row = "1.000000000000E+00\n";
  for (unsigned i = 0; i + 1 < measures; ++i) row += "2.000000000000E+00 \n";
  row += "1.000000000000E+10 \n";
  // Comparing the whole content shows that no remainder of the refused row stands between the two
  // good ones.
  EXPECT_EQ(MBS_TestDir::read(path), before + row);
  // A refused row is reported by the return value and the element's name, and does not put the
  // manager into its error state.
  EXPECT_FALSE(manager.isErrorOccured());
}
