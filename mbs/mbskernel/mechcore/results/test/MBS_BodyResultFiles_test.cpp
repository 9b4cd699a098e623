/*
 * Tests the state, velocity and acceleration files by writing rows, reading the text back and
 * comparing it with values worked out by hand. The rigid-body tests go through the result file
 * manager and check headers too; the flexible-body test drives the writers directly on a model
 * built by hand. Each test first fills the dof vectors, then updates the kinematic state, then
 * writes, because rotation matrices and angular velocities are taken from that state and not from
 * the vectors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBS_AccelerationResultFileWriter.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_ResultFileManager.h"
#include "MBS_ResultFileTestDoubles.h"
#include "MBS_StateResultFileWriter.h"
#include "MBS_VelocityResultFileWriter.h"

using results_test::rowValues;
using results_test::settingsBlock;
using results_test::splitLines;

namespace {

// Copies without a bounds check, so v must hold at least x.size() values; entries beyond them keep
// their old value.
void setValues(MBM_DenseVector* v, const std::vector<double>& x) {
  std::copy(x.begin(), x.end(), v->data);
}

// Compares with a tolerance because the values went through text and arithmetic. The size
// assertion leaves only this helper, which protects the indexing below; the calling test goes on.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12) << "value " << i;
}

// the ctime form without its line end: "Thu Mar 14 09:26:53 2024", the day padded by a blank
bool isCtimeForm(const std::string& line) {
  // Names are packed in threes, so a match counts only at a multiple of 3: "Thu" is found at 9 and
  // accepted, "onT" at 1 and refused.
  const std::string days = "MonTueWedThuFriSatSun";
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::string digits = "0123456789";
  // Has to come first: the checks below index up to line[23].
  if (line.size() != 24) return false;
  auto isDigit = [&](std::size_t i) { return digits.find(line[i]) != std::string::npos; };
  auto inList = [&](const std::string& list, std::size_t i) {
    std::string::size_type at = list.find(line.substr(i, 3));
    return at != std::string::npos && at % 3 == 0;
  };
  return inList(days, 0) && line[3] == ' ' && inList(months, 4) && line[7] == ' ' &&
         (line[8] == ' ' || isDigit(8)) && isDigit(9) && line[10] == ' ' && isDigit(11) &&
         isDigit(12) && line[13] == ':' && isDigit(14) && isDigit(15) && line[16] == ':' &&
         isDigit(17) && isDigit(18) && line[19] == ' ' && isDigit(20) && isDigit(21) &&
         isDigit(22) && isDigit(23);
}

// Two rigid bodies: "1" at (1, 2, 3) with the global axes, "2" at (-1.5, 0.25, 1000) turned by
// 120 degrees about (1, 1, 1), e = (1/2, 1/2, 1/2, 1/2), where A maps x to y, y to z, z to x.
class BodyResultFiles : public ::testing::Test {
 protected:
  BodyResultFiles()
      : built(rigidBodyBlock("Body_A", "1") +
              rigidBodyBlock("Body_B", "2", "2.0", "-1.5, 0.25, 1e3")),
        model(built.internal()),
        q(model),
        qd(model),
        qdd(model),
        lambda(model) {
    // Fills q and qd only, which is why qdd is set to zero separately.
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    std::fill(qdd.wholeVector->data, qdd.wholeVector->data + qdd.getNumOfDof(), 0.0);
    // Set after the copy, which would otherwise overwrite it, and before the update, which derives
    // the rotation matrix from it.
    setValues(q.rotationalViews[1], {0.5, 0.5, 0.5, 0.5});
    model->updateMatricesForEquationOfMotion(0.5, &q, &qd, &qdd);
  }

  std::string resultFile(const std::string& ending) const {
    return MBS_TestDir::read(built.dir.file("model" + ending));
  }

  // Declared first because the model comes from it and the vectors are built from the model;
  // destruction then runs in the reverse order.
  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda;
};

}  // namespace

TEST_F(BodyResultFiles, StateFileWholeContent) {
  ASSERT_EQ(model->getNumOfBodies(), 2u) << model->errorString;
  {
    IO_DataModelBlock settings = settingsBlock({"WriteStateResultFile"});
    MBS_ResultFileManager manager(model, built.output.get(), &settings);
    ASSERT_FALSE(manager.isErrorOccured()) << manager.getErrorString();
    EXPECT_TRUE(manager.writeResultsToFile(0.5, &q, &qd, &qdd, &lambda));
    // rows take the translations from q and A from the last update
    setValues(q.translationalViews[0], {-7, 8.125, 0});
    EXPECT_TRUE(manager.writeResultsToFile(1.0, &q, &qd, &qdd, &lambda));
  }
  // 18 header lines and two rows of 1 + 2 lines each give 24. The manager has gone out of scope
  // before the file is read.
  std::vector<std::string> lines = splitLines(resultFile(".srf"));
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_TRUE(isCtimeForm(lines[9])) << lines[9];
  // The date depends on the clock, so only its form is checked and a fixed text takes its place.
  lines[9] = "<date>";
  const std::string zero = "0.000000000000E+00 ", one = "1.000000000000E+00 ";
  // The matrix of body 2 shows the storage order: its columns are (0, 1, 0), (0, 0, 1) and (1, 0,
  // 0), written one after the other. Row by row it would read 0 0 1 1 0 0 0 1 0. In the second row
  // the first body's translations change while its matrix stays, as no update ran in between.
  const std::vector<std::string> expected = {
      "-----------------------------------",
      "Talvero Version",
      "-----------------------------------",
      "2022.06",
      "Results of a multibody simulation with the Talvero solver kernel",
      "-----------------------------------",
      "Header",
      "-----------------------------------",
      "model",
      "<date>",
      "State Result File (.srf)",
      "-----------------------------------",
      "Topology",
      "-----------------------------------",
      "1 2",
      "-----------------------------------",
      "Data",
      "-----------------------------------",
      "5.000000000000E-01",
      "1.000000000000E+00 2.000000000000E+00 3.000000000000E+00 " + one + zero + zero + zero + one +
          zero + zero + zero + one,
      "-1.500000000000E+00 2.500000000000E-01 1.000000000000E+03 " + zero + one + zero + zero +
          zero + one + one + zero + zero,
      "1.000000000000E+00",
      "-7.000000000000E+00 8.125000000000E+00 0.000000000000E+00 " + one + zero + zero + zero +
          one + zero + zero + zero + one,
      "-1.500000000000E+00 2.500000000000E-01 1.000000000000E+03 " + zero + one + zero + zero +
          zero + one + one + zero + zero,
  };
  EXPECT_EQ(lines, expected);
  // The expected list has no empty last line, so the closing line end is checked on the raw text.
  EXPECT_EQ(resultFile(".srf").back(), '\n');
}

TEST_F(BodyResultFiles, VelocityAndAccelerationRows) {
  // body 2 turns about its own z axis: ed = Gbar(e)^T omegaBar / 2 for omegaBar = (0, 0, 2)
  setValues(qd.rotationalViews[1], {-0.5, 0.5, -0.5, 0.5});
  // Seven values per rigid body: three translational accelerations, then the second derivatives of
  // the four Euler parameters.
  setValues(qdd.bodyViews[0], {7, 8, 9, 0, 1, 0, 0});
  setValues(qdd.bodyViews[1], {-1, 0, 1, 0, 0, 0, 1});
  // Repeats the fixture's update, which ran before these rates were set; without it the rows would
  // show the old angular velocity and a zero angular acceleration.
  model->updateMatricesForEquationOfMotion(0.5, &q, &qd, &qdd);
  {
    IO_DataModelBlock settings =
        settingsBlock({"WriteAccelerationResultFile", "WriteVelocityResultFile"});
    MBS_ResultFileManager manager(model, built.output.get(), &settings);
    EXPECT_TRUE(manager.writeResultsToFile(0.5, &q, &qd, &qdd, &lambda));
  }
  const std::vector<std::string> v = splitLines(resultFile(".vrf"));
  const std::vector<std::string> a = splitLines(resultFile(".arf"));
  // 18 header lines, one time line and two body lines.
  ASSERT_EQ(v.size(), 21u);
  ASSERT_EQ(a.size(), 21u);
  EXPECT_EQ(v[10], "Velocity Result File (.vrf)");
  EXPECT_EQ(a[10], "Acceleration Result File (.arf)");
  EXPECT_EQ(v[14], "1 2");
  EXPECT_EQ(a[14], "1 2");
  EXPECT_EQ(v[18], "5.000000000000E-01");

  // omegaBar = 2 Gbar(e) ed: (0, 0, 2) from the initial spin, and (0, 0, 2) whatever the
  // orientation
  expectNear(rowValues(v[19]), {4, 5, 6, 0, 0, 2});
  expectNear(rowValues(v[20]), {4, 5, 6, 0, 0, 2});
  // alphaBar = 2 Gbar(e) edd: 2 (e0 edd1) at e = (1, 0, 0, 0); the last column of 2 Gbar,
  // (-e2, e1, e0) * 2, at e = (1/2, 1/2, 1/2, 1/2)
  expectNear(rowValues(a[19]), {7, 8, 9, 2, 0, 0});
  // Body 2 is spinning, yet no velocity term appears: the derivative of Gbar times ed vanishes,
  // leaving 2 Gbar(e) edd.
  expectNear(rowValues(a[20]), {-1, 0, 1, -1, 1, 1});
}

namespace {

// A modally reduced body of two modes, 10 Hz and 20 Hz, in a model built by hand.
class TestFlexBody : public MBS_Body {
 public:
  // The last argument gives the two modes; together with three translations and four Euler
  // parameters the body has nine dofs.
  TestFlexBody(MBS_Model* model) : MBS_Body(nullptr, model, 0, 2) {
    identifier = "7";
    commons = new MBS_BodyCommons(this);
  }
  ~TestFlexBody() override { delete commons; }
  std::string getClassName() const override { return "MBS_FlexBody_Full"; }
  bool isRigidBody() const override { return false; }
};

class TestFlexModel : public MBS_InternalModel {
 public:
  TestFlexModel() : MBS_InternalModel(nullptr, nullptr) {
    bodies.push_back(new TestFlexBody(this));
    // Has to follow the adding of the body, since the dof vectors are later sized from the model.
    countModelDofs();
  }
  // Gives angular frequencies, 2 pi f, for both modes. The body index is ignored because the model
  // has one body, and out must hold two values.
  void getOmegaOfFlexDof(unsigned, MBM_DenseStandAloneVector* out) override {
    out->data[0] = 2.0 * M_PI * 10.0;
    out->data[1] = 2.0 * M_PI * 20.0;
  }
};

}  // namespace

TEST(FlexBodyResultRows, ModalValuesDividedByAngularEigenfrequency) {
  MBS_TestDir dir;
  TestFlexModel model;
  MBS_ModelPhysicalDofVector q(&model), qd(&model), qdd(&model);
  // Order of the nine values: translations, Euler parameters (1, 0, 0, 0) for no rotation, then
  // the modal coordinates 0.5 and -2.
  setValues(q.bodyViews[0], {1, 2, 3, 1, 0, 0, 0, 0.5, -2});
  setValues(qd.bodyViews[0], {0, 0, 0, 0, 0, 0, 0, 0.5, 0});
  setValues(qdd.bodyViews[0], {0, 0, 0, 0, 0, 0, 0, 0, 0.5});
  // Brings the commons up to date directly, without a model update; the rotation matrix and
  // angular velocity in the rows come from here.
  model.bodies[0]->commons->update(nullptr, 0.0, &q, &qd, &qdd);

  // The writers collect the modal frequencies in their constructors, so the model must already
  // have its body.
  MBS_StateResultFileWriter state(dir.file("m.srf"), &model, false);
  MBS_VelocityResultFileWriter velocity(dir.file("m.vrf"), &model, false);
  MBS_AccelerationResultFileWriter acceleration(dir.file("m.arf"), &model, false);
  for (MBS_ResultFileWriter* writer :
       std::vector<MBS_ResultFileWriter*>{&state, &velocity, &acceleration}) {
    ASSERT_TRUE(writer->openResultFile());
    writer->writeRow(0.0, &q, &qd, &qdd, nullptr);
    // Closing pushes out buffered text, so the files are complete when they are read below.
    writer->closeResultFile();
  }
  const std::vector<std::string> s = splitLines(MBS_TestDir::read(dir.file("m.srf")));
  const std::vector<std::string> v = splitLines(MBS_TestDir::read(dir.file("m.vrf")));
  const std::vector<std::string> a = splitLines(MBS_TestDir::read(dir.file("m.arf")));
  // No header was written, which leaves the time line and one body line.
  ASSERT_EQ(s.size(), 2u);
  ASSERT_EQ(v.size(), 2u);
  ASSERT_EQ(a.size(), 2u);

  // 0.5 / (2 pi 10) = 7.957747154595E-03
  EXPECT_EQ(rowValues(s[1]).size(), 14u);
  EXPECT_NE(s[1].find("7.957747154595E-03 -1.591549430919E-02 "), std::string::npos) << s[1];
  // 3 translational, 3 angular and 2 modal values; the state line has 3 + 9 + 2 = 14 because it
  // holds the whole matrix. The leading blank in the search makes the match start at the beginning
  // of a number.
  EXPECT_EQ(rowValues(v[1]).size(), 8u);
  EXPECT_NE(v[1].find(" 7.957747154595E-03 0.000000000000E+00 "), std::string::npos) << v[1];
  EXPECT_EQ(rowValues(a[1]).size(), 8u);
  EXPECT_NE(a[1].find(" 0.000000000000E+00 3.978873577297E-03 "), std::string::npos) << a[1];
}
