// The XY plot's reader of velocity, acceleration, force and measure results: layouts, norms,
// single-body force lines, and files refused against the state results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DATABASE.h"
#include "TV_TempDir.h"
#include "XYResultFiles.h"

namespace {

// 14 header lines, the identifiers, then separator, "Data", separator
std::string header(const std::string& ids) {
  std::string text;
  for (int i = 0; i < 14; ++i) text += "line\n";
  return text + ids + "\n-----\nData\n-----\n";
}

// gravity on: line 13 "Gravity On (with acceleration:)", identifiers on line 18
std::string forceHeader(const std::string& ids, bool gravity) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "line\n";
  if (gravity) return text + "Gravity On (with acceleration:)\n0 0 -9.81\n---\nTopology\n---\n" +
                      ids + "\n---\nData\n---\n";
  return text + "Gravity Off\n---\nTopology\n---\n" + ids + "\n---\nData\n---\n";
}

// Works for every record type with a default constructor and a name; the other members keep their
// defaults.
template <class Record>
Record named(const std::string& name) {
  Record r;
  r.name = name;
  return r;
}

// Fills the database by hand with just what the reader measures files against: the bodies, the
// mode counts, the number of steps and the loaded flag. Each test writes its files under base and
// then calls import.
class Reader : public ::testing::Test {
 protected:
  // one rigid body and one flexible body of two modes, two output steps
  void SetUp() override {
    db.AddRigidBody(named<RigidBodyRecord>("a"));
    db.AddFlexibleBody(new FlexibleBodyModel("flex"));
    db.stateResults.resize(2);
    // Makes the flexible body's line eight numbers long: six motion values and two modes. The
    // rigid body's line has six.
    db.stateResults[1].modeCount = 2;
    db.resultStepCount = 2;
    db.resultTimes = {0, 1};
    db.stateResultsLoaded = true;
    base = dir.file("run");
  }
  std::vector<std::string> import() { return importPlotResults(db, base); }

  tvtest::TempDir dir;
  DATABASE db;
  std::string base;
};

// Each motion line gives two norms, one behind each triple: 3 4 0 gives 5, and 0 0 2 gives 2. The
// text mixes line endings and has trailing blanks, which must not count as values.
TEST_F(Reader, MotionRowsGetTheirNormsAndModes) {
  dir.write("run.vrf", header("1 2") +
                           "0.0\r\n3 4 0 0 0 2 \r\n1 2 2 0 0 0 0.5 0.25 \r\n"
                           "1.0\n0 0 0 1 2 2 \n0 0 0 0 0 0 7 8 \n");
  EXPECT_TRUE(import().empty());
  ASSERT_TRUE(db.velocityResultsLoaded);
  EXPECT_FALSE(db.accelerationResultsLoaded);  // no file
  const std::vector<float> first = db.velocityResults[0].motion;
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(std::vector<float>(first.begin(), first.begin() + 8),
            (std::vector<float>{3, 4, 0, 5, 0, 0, 2, 2}));
  // The angular norm of the second step, at 8 + 7: the length of 1 2 2.
  EXPECT_EQ(first[15], 3);
  EXPECT_EQ(db.velocityResults[1].motion[3], 3);
  // Modes lie step after step, two values for each.
  EXPECT_EQ(db.velocityResults[1].modal, (std::vector<float>{0.5, 0.25, 7, 8}));
}

// The file's numbers are their own positions in the line, so a misplaced value shows at once. The
// second pass imports into the same database, and the count of two forces then shows that rows are
// replaced, not appended.
TEST_F(Reader, ForceLinesOfOneOrTwoBodies) {
  db.AddGenericForce(named<GenericForceRecord>("g"));
  db.AddTireForce(named<TireForceRecord>("w"));
  std::string two, one;
  for (int i = 1; i <= 24; ++i) two += std::to_string(i) + " ";
  for (int i = 1; i <= 12; ++i) one += std::to_string(i) + " ";
  for (bool gravity : {true, false}) {
    dir.write("run.frf", forceHeader("7 8", gravity) + "0\n" + two + "\n" + one + "\n1\n" + two +
                             "\n" + one + "\n");
    EXPECT_TRUE(import().empty());
    ASSERT_TRUE(db.forceResultsLoaded);
    ASSERT_EQ(db.forceResults.size(), 2u);
    const double* v = db.forceResults[0][1].values;
    // point 1-3, force 4-6, |force|, point 7-9, moment 10-12, |moment|, then the second body
    EXPECT_EQ(v[3], 4);
    // The norms are inserted into the row, so later values shift: the file's 16th number, the
    // second body's first force component, lands at entry 17 behind two norms.
    EXPECT_DOUBLE_EQ(v[6], std::sqrt(16.0 + 25 + 36));
    EXPECT_EQ(v[7], 7);
    EXPECT_EQ(v[12], 12);
    EXPECT_DOUBLE_EQ(v[13], std::sqrt(100.0 + 121 + 144));
    EXPECT_EQ(v[17], 16);
    EXPECT_EQ(v[26], 24);
    const double* single = db.forceResults[1][0].values;
    EXPECT_EQ(single[12], 12);
    // A line of 12 numbers fills the first body's half; the second half must read zero.
    for (int e = 14; e < 28; ++e) EXPECT_EQ(single[e], 0) << e;
  }
}

TEST_F(Reader, FilesThatDoNotFitAreRefusedAndStayUnloaded) {
  db.AddMeasure(named<MeasureRecord>("m"));
  db.AddGenericForce(named<GenericForceRecord>("g"));
  // One file with its text and the one message it must bring.
  struct Case {
    const char* file;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"run.vrf", header("1") + "0\n1 2 3 4 5 6\n",
       "Number of Bodies does not match database!\nImport was terminated."},
      {"run.arf", header("1 2") + "0\n1 2 3 4 5 6\n1 2 3 4 5 6 1\n1\n1 2 3 4 5 6\n1 2 3 4 5 6 1 2\n",
       "run.arf has a short or broken line 21."},
      {"run.vrf", header("1 2") + "0\n1 2 3 4 5 6\n1 2 3 4 5 6 1 2\n",
       "run.vrf holds 1 output steps, the state results 2."},
      {"run.vrf", header("1 2") + "0\n1 2 3 4 5 6\n1 2 3 4 5 6 1 2\n1\n1 2 3 4 5 6\n",
       "run.vrf ends inside output step 2."},
      {"run.mrf", header("1 2") + "0\n1\n2\n1\n1\n2\n",
       "Number of Measures does not match database!\nImport was terminated."},
      {"run.mrf", header("1") + "0\n1\n1 2\n2\n",
       "run.mrf has no time where output step 2 begins (line 21)."},
      {"run.mrf", header("1") + "0\nnan\n1\n2\n",
       "run.mrf has a short or broken line 20."},
      {"run.frf", forceHeader("1", false).replace(70, 1, "x"),
       "Number of Header lines in ForceResultFile is false. Import of ForceResultFile (*.frf) "
       "was terminated."},
      {"run.frf", forceHeader("1 2", true) + "0\n",
       "Number of read Forces from frf does not match database!\nImport of ForceResultFile "
       "(*.frf) was terminated."},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps the earlier files out, so exactly one message can come
    // back.
    tvtest::TempDir one;
    base = one.file("run");
    one.write(c.file, c.text);
    EXPECT_EQ(import(), std::vector<std::string>{c.message}) << c.file;
    // The database is shared by all cases, so this also shows that no earlier case left a kind
    // loaded.
    EXPECT_FALSE(db.velocityResultsLoaded || db.accelerationResultsLoaded ||
                 db.forceResultsLoaded || db.measureResultsLoaded);
  }
}

// The file holds one step where the database expects two, which would bring a message if it were
// checked. The empty list shows that the reader stops before looking at it.
TEST_F(Reader, NothingIsReadWithoutStateResults) {
  db.stateResultsLoaded = false;
  dir.write("run.vrf", header("1 2") + "0\n1 2 3 4 5 6\n1 2 3 4 5 6 1 2\n");
  EXPECT_TRUE(import().empty());
  EXPECT_FALSE(db.velocityResultsLoaded);
}

}  // namespace
