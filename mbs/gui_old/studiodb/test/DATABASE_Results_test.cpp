#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DATABASE.h"
#include "FlexibleBodyFileImport.h"
#include "StudioModels.h"
#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

using namespace studiotest;

namespace {

const std::string kSep = "-----------------------------------";

std::string commonHeader(const std::string& title) {
  return kSep + "\nTalvero Version\n" + kSep + "\n2022.06\nnotice\n" + kSep + "\nHeader\n" + kSep +
         "\nmodel\nThu Mar 14 09:26:53 2024\n" + title + "\n" + kSep + "\n";
}

std::string topology(const std::string& ids) {
  return "Topology\n" + kSep + "\n" + ids + "\n" + kSep + "\nData\n" + kSep + "\n";
}

// rows: per step the time, then one line per element
std::string rows(int steps, int elements, const std::function<std::string(int, int)>& line) {
  std::string text;
  for (int k = 0; k < steps; ++k) {
    text += std::to_string(0.1 * k) + "\n";
    for (int e = 0; e < elements; ++e) text += line(k, e) + " \n";
  }
  return text;
}

// body e at step k: at (e + 1 + k, 0, 0), turned k quarter turns about z
std::string stateLine(int k, int e) {
  const double c = std::cos(k * M_PI / 2), s = std::sin(k * M_PI / 2);
  char text[200];
  std::snprintf(text, sizeof text, "%.12E 0 0 %.12E %.12E 0 %.12E %.12E 0 0 0 1", e + 1.0 + k, c, s,
                -s, c);
  return text;
}

std::string srf(int steps, const std::string& ids = "1 2") {
  return commonHeader("State Result File (.srf)") + topology(ids) + rows(steps, 2, stateLine);
}
std::string vrf(int steps, const std::string& ids = "1 2") {
  return commonHeader("Velocity Result File (.vrf)") + topology(ids) +
         rows(steps, 2, [](int k, int e) { return std::to_string(k + e) + " 0 0 0 0 3"; });
}
// force 1 against the ground (12 values), force 2 on two bodies (24 values)
std::string frf(int steps, const std::string& ids = "2 3", bool gravity = true) {
  const std::string lines = gravity ? "Gravity On (with acceleration:)\n0 0 -9.81\n" + kSep + "\n"
                                    : "Gravity Off\n" + kSep + "\n";
  return commonHeader("Force Result File (.frf)") + lines + topology(ids) +
         rows(steps, 2, [](int k, int e) {
           const std::string first = "1 2 3 " + std::to_string(3.0 * k) + " 4 0 0 0 0 0 0 1";
           return e == 0 ? first : first + " 5 6 7 0 0 -2 0 0 0 0 0 0";
         });
}
std::string mrf(int steps, const std::string& ids = "1") {
  return commonHeader("Measures Result File (.mrf)") + topology(ids) +
         rows(steps, 1, [](int k, int) { return std::to_string(0.5 * k); });
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// two bodies a (x = 1) and b (x = 2), a force against the ground, a force between them, and a
// measure
void buildModel(Studio& s) {
  addBody(s.db, s.view, "a", 1);
  addBody(s.db, s.view, "b", 2);
  s.db.AddGenericForce(groundForce("push", "a", "Space fixed", "1"));
  GenericForceRecord pair = groundForce("spring", "a", "Space fixed", "1");
  pair.body2 = "b";
  s.db.AddGenericForce(pair);
  MeasureRecord m;
  m.name = "gap";
  s.db.AddMeasure(m);
}

struct Files {
  std::string srf, vrf, frf, mrf;
};

Files runOf(int steps) { return {srf(steps), vrf(steps), frf(steps), mrf(steps)}; }

std::string writeRun(const tvtest::TempDir& dir, const Files& f, bool lineEndsCrLf = false) {
  auto put = [&](const char* ext, const std::string& text) {
    if (!text.empty()) dir.write(std::string("run.v2") + ext, lineEndsCrLf ? crlf(text) : text);
  };
  put(".srf", f.srf);
  put(".vrf", f.vrf);
  put(".frf", f.frf);
  put(".mrf", f.mrf);
  return dir.file("run.v2");
}

}  // namespace

// A run's five kinds are read, also with "\r\n" line ends: poses with their length, motion
// values with their norms, the forces of one and of two bodies, the measures; the force arrows
// are made, red and yellow, but not shown.
TEST(DATABASE_Results, ImportReadsEveryKind) {
  for (bool lineEnds : {false, true}) {
    SCOPED_TRACE(lineEnds ? "CRLF" : "LF");
    tvtest::TempDir dir;
    Studio s;
    buildModel(s);
    ASSERT_TRUE(s.db.ImportResults(writeRun(dir, runOf(3), lineEnds))) << s.messages.all();
    EXPECT_EQ(s.messages.all(), "");
    EXPECT_EQ(s.db.resultStepCount, 3);
    EXPECT_EQ(s.db.resultTimes, (std::vector<double>{0.0, 0.1, 0.2}));
    ASSERT_EQ(s.db.stateResults.size(), 2u);
    EXPECT_DOUBLE_EQ(s.db.stateResults[1].pose[13 * 2 + 0], 4.0);
    EXPECT_DOUBLE_EQ(s.db.stateResults[1].pose[13 * 2 + 3], 4.0);
    EXPECT_NEAR(s.db.stateResults[1].pose[13 * 1 + 5], 1.0, 1e-7);  // R21 of a quarter turn
    EXPECT_TRUE(s.db.velocityResultsLoaded);
    EXPECT_FALSE(s.db.accelerationResultsLoaded);
    EXPECT_EQ(s.db.velocityResults[1].motion.size(), 24u);
    EXPECT_FLOAT_EQ(s.db.velocityResults[1].motion[8 + 7], 3.0f);
    ASSERT_TRUE(s.db.forceResultsLoaded);
    EXPECT_EQ(s.db.singleBodyForces, (std::vector<bool>{true, false}));
    EXPECT_DOUBLE_EQ(s.db.forceResults[0][2].values[6], std::sqrt(52.0));  // |(6, 4, 0)|
    EXPECT_DOUBLE_EQ(s.db.forceResults[1][0].values[20], 2.0);             // |(0, 0, -2)|
    EXPECT_EQ(s.db.forceResults[0][0].values[14], 0.0);
    ASSERT_EQ(s.db.forceArrows.size(), 2u);
    EXPECT_EQ(s.db.forceArrows[0].second, nullptr);
    ASSERT_NE(s.db.forceArrows[1].second, nullptr);
    EXPECT_EQ(s.db.forceArrows[1].second->origin[2], 0.0);  // yellow
    EXPECT_FALSE(s.db.forceArrows[1].first->inRenderer);
    EXPECT_TRUE(s.db.measureResultsLoaded);
    EXPECT_EQ(s.db.measureResults[0], (std::vector<double>{0.0, 0.5, 1.0}));
    const std::string summary =
        "solver import summary ->  start_time: 0.000000    end_time: 0.200000    time_steps: 3";
    EXPECT_EQ(s.messages.statusTexts,
              (std::vector<std::string>{
                  "importing results for 2 bodies .... (counting output steps)", summary,
                  "importing results for 2 forces .... (counting output steps)", summary}));
  }
}

// A file of another run or a broken one is refused with a message naming the problem; the
// state file's refusal ends the import, another file's leaves its kind released alone.
TEST(DATABASE_Results, RefusesFilesOfAnotherRunAndBrokenOnes) {
  struct Case {
    const char* what;
    std::function<void(Files&)> change;
    const char* message;
    bool stateLoaded, velocities, forces, measures;
  };
  const std::string srf3 = srf(3);
  const Case cases[] = {
      {"other bodies in the state file", [](Files& f) { f.srf = srf(3, "1 2 3"); },
       "Number of Bodies does not match database!", false, false, false, false},
      {"state file ends inside a step",
       [&](Files& f) { f.srf = srf3.substr(0, srf3.rfind('\n', srf3.size() - 2) + 1); },
       "run.v2.srf ends inside output step 3", false, false, false, false},
      {"state file ends inside its header", [](Files& f) { f.srf = commonHeader("x"); },
       "run.v2.srf ends inside its header", false, false, false, false},
      {"state file without steps", [](Files& f) { f.srf = srf(0); },
       "run.v2.srf holds no output step", false, false, false, false},
      {"a value that is no number",
       [](Files& f) {
         f.srf = srf(2) + "0.3\n1 0 0 nan 0 0 0 1 0 0 0 1\n2 0 0 1 0 0 0 1 0 0 0 1\n";
       },
       "run.v2.srf has a short or broken line", false, false, false, false},
      // numbers beyond single precision, or whose norm is, as the studio keeps them
      {"a state value beyond single precision",
       [](Files& f) {
         f.srf = srf(2) + "0.3\n1 0 0 1 0 0 0 1 -1e80 0 0 1\n2 0 0 1 0 0 0 1 0 0 0 1\n";
       },
       "run.v2.srf has a short or broken line 26", false, false, false, false},
      {"a velocity whose norm is beyond single precision",
       [](Files& f) { f.vrf = vrf(2) + "0.2\n0 0 0 0 0 0\n3e38 3e38 0 0 0 0\n"; },
       "run.v2.vrf has a short or broken line 27", true, false, true, true},
      {"a force beyond single precision",
       [](Files& f) {
         f.frf = frf(2) + "0.2\n1 2 3 4e38 0 0 0 0 0 0 0 1\n1 2 3 0 4 0 0 0 0 0 0 1\n";
       },
       "run.v2.frf has a short or broken line", true, true, false, true},
      {"a measure beyond single precision", [](Files& f) { f.mrf = mrf(2) + "0.2\n1e39\n"; },
       "run.v2.mrf has a short or broken line", true, true, true, false},
      {"a short body line", [](Files& f) { f.srf = srf(1) + "0.1\n1 0 0\n2 0 0\n"; },
       "short or broken line", false, false, false, false},
      {"missing state file", [](Files& f) { f.srf.clear(); }, "Unable to open selected file", false,
       false, false, false},
      {"velocities of a shorter run", [](Files& f) { f.vrf = vrf(2); },
       "run.v2.vrf holds 2 output steps, the state results 3", true, false, true, true},
      {"velocities of a longer run", [](Files& f) { f.vrf = vrf(5); },
       "run.v2.vrf holds more output steps than the state results (3)", true, false, true, true},
      {"velocities of other bodies", [](Files& f) { f.vrf = vrf(3, "1 7"); },
       "run.v2.vrf names other bodies", true, false, true, true},
      {"velocities of more bodies", [](Files& f) { f.vrf = vrf(3, "1 2 3"); },
       "Number of Bodies does not match database!", true, false, true, true},
      {"forces of another model", [](Files& f) { f.frf = frf(3, "2"); },
       "Number of read Forces from frf does not match database!", true, true, false, true},
      {"forces of a longer run", [](Files& f) { f.frf = frf(4); },
       "run.v2.frf holds more output steps", true, true, false, true},
      {"force file without gravity lines",
       [](Files& f) {
         f.frf = commonHeader("Force Result File (.frf)") + "Gravity??\n" + topology("2 3");
       },
       "Number of Header lines in ForceResultFile is false.", true, true, false, true},
      {"force file ends inside its header",
       [](Files& f) { f.frf = commonHeader("Force Result File (.frf)"); },
       "run.v2.frf ends inside its header", true, true, false, true},
      {"measures of a shorter run", [](Files& f) { f.mrf = mrf(1); },
       "run.v2.mrf holds 1 output steps, the state results 3", true, true, true, false},
      {"two measure values on a line", [](Files& f) { f.mrf = mrf(1) + "0.1\n1 2\n"; },
       "short or broken line", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::TempDir dir;
    Studio s;
    buildModel(s);
    Files files = runOf(3);
    c.change(files);
    EXPECT_EQ(s.db.ImportResults(writeRun(dir, files)), c.stateLoaded);
    ASSERT_EQ(s.messages.shown.size(), 1u) << s.messages.all();
    EXPECT_NE(s.messages.shown[0].find(c.message), std::string::npos) << s.messages.all();
    EXPECT_EQ(s.db.stateResultsLoaded, c.stateLoaded);
    EXPECT_EQ(s.db.velocityResultsLoaded, c.velocities);
    EXPECT_EQ(s.db.velocityResults.empty(), !c.velocities);
    EXPECT_EQ(s.db.forceResultsLoaded, c.forces);
    EXPECT_EQ(s.db.forceResults.empty(), !c.forces);
    EXPECT_EQ(s.db.forceArrows.empty(), !c.forces);
    EXPECT_EQ(s.db.measureResultsLoaded, c.measures);
    EXPECT_EQ(s.db.resultStepCount, c.stateLoaded ? 3 : 0);
    if (c.stateLoaded) s.db.ApplyResultStep(2);  // every read stays within what was loaded
  }
}

// A state load that fails keeps the results loaded before it; an import whose force file is
// refused takes the arrows of the earlier one out of the view.
TEST(DATABASE_Results, FailedReloadKeepsEarlierResults) {
  tvtest::TempDir dir;
  Studio s;
  buildModel(s);
  const std::string base = writeRun(dir, runOf(3));
  ASSERT_TRUE(s.db.ImportResults(base));
  dir.write("other.srf", srf(4, "1"));
  EXPECT_FALSE(s.db.LoadStateResults(dir.file("other.srf")));
  EXPECT_TRUE(s.db.stateResultsLoaded);
  EXPECT_EQ(s.db.resultStepCount, 3);
  EXPECT_EQ(s.db.lastStateResultPath, dir.file("other.srf"));

  s.db.ShowForceArrows(true);
  StudioProp* shown = s.db.forceArrows[0].first;
  EXPECT_TRUE(shown->inRenderer);
  dir.write("run.v2.frf", frf(2));
  ASSERT_TRUE(s.db.ImportResults(base));
  EXPECT_TRUE(s.db.forceArrows.empty());
  EXPECT_FALSE(shown->inRenderer);
  EXPECT_TRUE(shown->released);
}

// At each step a body's modelling frame is turned by the turn of its principal axes since the
// modelled pose, about its centre of mass; force arrows point along the force with |F| * k;
// a camera mounted on a body moves with it, one following a body looks at it.
TEST(DATABASE_Results, ApplyResultStepPlacesBodiesArrowsAndCamera) {
  tvtest::TempDir dir;
  Studio s;
  buildModel(s);
  // body a: modelling frame at (0.5, 0, 0), centre of mass at (1, 0, 0)
  RigidBodyRecord a;
  s.db.GetRigidBody("a", a);
  set3(a.position, 0.5, 0, 0);
  s.db.ModifyRigidBody("a", a);
  ASSERT_TRUE(s.db.ImportResults(writeRun(dir, runOf(3))));
  s.db.forceIconScale = 0.5;

  s.db.ApplyResultStep(1);  // a at (2, 0, 0), a quarter turn about z
  const double* m = s.db.rigidBodyHead->bodyActor->matrix;
  const double expected[16] = {0, -1, 0, 2, 1, 0, 0, -0.5, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
  const double* arrow = s.db.forceArrows[0].first->matrix;  // force (3, 4, 0) at (1, 2, 3)
  EXPECT_NEAR(arrow[3], 0.6, 1e-7);
  EXPECT_NEAR(arrow[4], 0.8, 1e-7);
  EXPECT_NEAR(arrow[6], 2.5, 1e-6);
  EXPECT_EQ(arrow[0], 1.0);
  s.db.ApplyResultStep(0);
  EXPECT_EQ(s.db.forceArrows[1].second->matrix[5], -1.0);  // (0, 0, -2) on body 2
  EXPECT_EQ(s.db.forceArrows[1].second->matrix[6], 2 * 0.5);
  EXPECT_EQ(s.db.forceArrows[0].first->matrix[6], 4 * 0.5);

  // camera at (0, 0, 10) looking at the origin; mounted on a (at (1, 0, 0) at step 0)
  s.db.SetCameraMountBody(0, 0);
  s.db.SetCameraFollowBody(-1, 0);
  s.db.ApplyResultStep(2);  // a at (3, 0, 0), a half turn
  EXPECT_NEAR(s.view.camera[0], 2, 1e-6);
  EXPECT_NEAR(s.view.focal[0], 2, 1e-6);
  EXPECT_NEAR(s.view.focal[2], 0, 1e-6);
  s.db.useRotations = true;  // the offset (-1, 0, 10) turned by a half turn about z
  s.db.ApplyResultStep(2);
  EXPECT_NEAR(s.view.camera[0], 4, 1e-6);
  EXPECT_NEAR(s.view.camera[2], 10, 1e-6);

  // camera at (0, 0, 10) following b (at (2, 0, 0) at step 0): it stays, and turns to b
  s.view.camera[0] = 0;
  set3(s.view.focal, 0, 0, 0);
  s.db.useRotations = false;
  s.db.SetCameraMountBody(-1, 0);
  s.db.SetCameraFollowBody(1, 0);
  s.db.ApplyResultStep(2);  // b at (4, 0, 0), a half turn: the follow point at (6, 0, 0)
  EXPECT_NEAR(s.view.camera[0], 0, 1e-9);
  const double* f = s.view.focal;
  EXPECT_NEAR(f[0] * f[0] + f[1] * f[1] + (f[2] - 10) * (f[2] - 10), 100, 1e-6);
  EXPECT_NEAR(f[1] / f[0], 0, 1e-6);  // aimed along +x and down, at b
  EXPECT_GT(f[0], 0);
}

// Each body is placed from the rows its identifier names, also after another body was deleted
// since the import; a body added since then has none and the results no longer fit the model.
TEST(DATABASE_Results, BodiesKeepTheirRowsAfterTheListChanged) {
  struct Case {
    const char* identifiers;
    bool deleteFirst;
    double bx;  // x of b at step 1
  };
  const Case cases[] = {{"1 2", false, 3}, {"1 2", true, 3}, {"2 1", false, 2}, {"2 1", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifiers) + (c.deleteFirst ? ", a deleted" : ""));
    tvtest::TempDir dir;
    Studio s;
    buildModel(s);
    Files files = runOf(3);
    files.srf = srf(3, c.identifiers);
    files.vrf = vrf(3, c.identifiers);
    ASSERT_TRUE(s.db.ImportResults(writeRun(dir, files))) << s.messages.all();
    if (c.deleteFirst) s.db.DeleteRigidBody("a");
    std::string problem;
    EXPECT_TRUE(s.db.ResultsFitBodies(problem)) << problem;
    s.db.ApplyResultStep(1);
    RigidBodyRecord* b = s.db.rigidBodyHead;
    if (!c.deleteFirst) b = b->next;
    ASSERT_EQ(b->name, "b");
    EXPECT_NEAR(b->bodyActor->matrix[3], c.bx, 1e-6);
  }
  tvtest::TempDir dir;
  Studio s;
  buildModel(s);
  ASSERT_TRUE(s.db.ImportResults(writeRun(dir, runOf(3))));
  s.db.DeleteRigidBody("a");
  addBody(s.db, s.view, "c", 3);  // as many bodies as rows again, but c has none
  std::string problem;
  EXPECT_FALSE(s.db.ResultsFitBodies(problem));
  EXPECT_EQ(problem,
            "The results hold no rows of the body \"c\": the bodies of the model changed after "
            "the import of the results.");
}

// A force or measure finds the rows its identifier named at the import, whether the gravity
// took the first id or not and whatever the order of the rows; one deleted after the import
// leaves the others their rows, one added has none; ids the model does not have are refused.
TEST(DATABASE_Results, ForcesAndMeasuresKeepTheirRowsAfterTheListsChanged) {
  using Kind = StudioElementKind;
  struct Case {
    const char* forceIds;
    bool gravity;
    int springRow;
  };
  const Case cases[] = {{"2 3", true, 1}, {"1 2", false, 1}, {"3 2", true, 0}, {"2 1", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forceIds + std::string(c.gravity ? ", gravity" : ""));
    tvtest::TempDir dir;
    Studio s;
    buildModel(s);
    MeasureRecord second;
    second.name = "angle";
    s.db.AddMeasure(second);
    Files files = runOf(3);
    files.frf = frf(3, c.forceIds, c.gravity);
    files.mrf = commonHeader("Measures Result File (.mrf)") + topology("2 1") +
                rows(3, 2, [](int k, int m) { return std::to_string(k + 10 * m); });
    ASSERT_TRUE(s.db.ImportResults(writeRun(dir, files))) << s.messages.all();
    ASSERT_TRUE(s.db.forceResultsLoaded) << s.messages.all();
    ASSERT_TRUE(s.db.measureResultsLoaded) << s.messages.all();
    s.db.DeleteGenericForce("push");
    s.db.AddGenericForce(groundForce("later", "a", "Space fixed", "1"));
    s.db.DeleteMeasure("gap");
    EXPECT_EQ(s.db.ResultRowOfForce(Kind::GenericForce, "spring"), c.springRow);
    EXPECT_EQ(s.db.ResultRowOfForce(Kind::GenericForce, "push"), 1 - c.springRow);
    EXPECT_EQ(s.db.ResultRowOfForce(Kind::GenericForce, "later"), -1);
    EXPECT_EQ(s.db.ResultRowOfForce(Kind::GenericTorque, "spring"), -1);
    EXPECT_EQ(s.db.ResultRowOfMeasure("angle"), 0);  // the measure file's ids are "2 1"
    EXPECT_EQ(s.db.ResultRowOfMeasure("gap"), 1);
    EXPECT_EQ(s.db.measureResults[0], (std::vector<double>{0, 1, 2}));
  }
  const struct {
    const char* forceIds;
    bool gravity;
    const char* measureIds;
    const char* message;
  } refused[] = {
      {"1 2", true, "2 1", "run.v2.frf: The results name an element \"1\" that the model"},
      {"2 3", false, "2 1", "run.v2.frf: The results name an element \"3\" that the model"},
      {"2 3", true, "1 1", "run.v2.mrf: The results name the element \"1\" twice."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    tvtest::TempDir dir;
    Studio s;
    buildModel(s);
    MeasureRecord second;
    second.name = "angle";
    s.db.AddMeasure(second);
    Files files = runOf(3);
    files.frf = frf(3, r.forceIds, r.gravity);
    files.mrf = commonHeader("Measures Result File (.mrf)") + topology(r.measureIds) +
                rows(3, 2, [](int k, int m) { return std::to_string(k + 10 * m); });
    ASSERT_TRUE(s.db.ImportResults(writeRun(dir, files)));
    ASSERT_EQ(s.messages.shown.size(), 1u) << s.messages.all();
    EXPECT_NE(s.messages.shown[0].find(r.message), std::string::npos) << s.messages.all();
  }
}

// Until the user sets a size, markers are a tenth of the extent of the bodies and joints and
// the longest imported force arrow a quarter of it; a size the user changed is kept.
TEST(DATABASE_Results, MarkersAndArrowsFollowTheModelUntilASizeIsSet) {
  tvtest::TempDir dir;
  Studio s;
  buildModel(s);  // centres of mass at x 1 and 2
  ConstraintRecord joint = groundJoint("j", "a", 0);
  joint.markerActor = s.view.CreateAxesMarker();
  s.db.AddConstraint(joint);
  s.db.FitMarkerSizes();
  EXPECT_DOUBLE_EQ(s.db.cogMarkerScale, 0.2);
  EXPECT_DOUBLE_EQ(s.db.constraintIconScale, 0.2);
  EXPECT_DOUBLE_EQ(s.db.constraintHead->markerActor->matrix[0], 0.2);
  ASSERT_TRUE(s.db.ImportResults(writeRun(dir, runOf(3))));
  EXPECT_DOUBLE_EQ(s.db.forceIconScale, 0.25 * 2 / std::sqrt(52.0));  // |(6, 4, 0)| longest

  DisplaySettings settings;
  s.db.GetDisplaySettings(settings);
  settings.backgroundColor = StudioColour{0, 0, 0, 255, true};
  s.db.SetDisplaySettings(settings);  // no size changed
  EXPECT_FALSE(s.db.markerSizesStored);
  settings.constraintIconScale = 3;
  s.db.SetDisplaySettings(settings);
  RigidBodyRecord b;
  s.db.GetRigidBody("b", b);
  set3(b.cog, 20, 0, 0);  // the model grows
  s.db.ModifyRigidBody("b", b);
  s.db.FitMarkerSizes();
  EXPECT_DOUBLE_EQ(s.db.cogMarkerScale, 0.2);
  EXPECT_DOUBLE_EQ(s.db.constraintIconScale, 3);
  const double scale = s.db.forceIconScale;
  ASSERT_TRUE(s.db.ImportResults(writeRun(dir, runOf(3))));
  EXPECT_EQ(s.db.forceIconScale, scale);
}

// A tyre's force row holds its contact patch's components (longitudinal, lateral, vertical with
// the patch's z into the road); its arrow is drawn in global ones from the wheel's spin axis,
// the y axis of its principal frame, and the road's normal z.
TEST(DATABASE_Results, TyreArrowsPointInGlobalComponents) {
  tvtest::TempDir dir;
  Studio s;
  buildModel(s);
  TireForceRecord tyre;
  tyre.name = "wheel";
  tyre.body1 = "b";
  tyre.markerActor = s.view.CreateForceMarker();
  s.db.AddTireForce(tyre);
  // forces: push, spring, then the tyre: 1 forward, 0 lateral, -2 vertical in its patch
  const std::string header =
      commonHeader("Force Result File (.frf)") + "Gravity Off\n" + kSep + "\n" + topology("1 2 3");
  Files files = runOf(3);
  files.frf = header + rows(3, 3, [](int k, int e) {
                const std::string first = "1 2 3 " + std::to_string(3.0 * k) + " 4 0 0 0 0 0 0 1";
                return e == 0   ? first
                       : e == 1 ? first + " 5 6 7 0 0 -2 0 0 0 0 0 0"
                                : std::string("1 2 0 1 0 -2 0 0 0 0 0 0");
              });
  ASSERT_TRUE(s.db.ImportResults(writeRun(dir, files))) << s.messages.all();
  ASSERT_EQ(s.db.forceResultWheels, (std::vector<std::string>{"", "", "b"}));
  struct Case {
    int step;
    double direction[3];  // the force / sqrt(5)
  };
  // b turned k quarter turns about z: its y axis (-sin, cos, 0), the patch's x = z x y
  const Case cases[] = {{0, {-1, 0, 2}}, {1, {0, -1, 2}}, {2, {1, 0, 2}}};
  for (const Case& c : cases) {
    s.db.ApplyResultStep(c.step);
    const double* arrow = s.db.forceArrows[2].first->matrix;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(arrow[3 + i], c.direction[i] / std::sqrt(5.0), 1e-7) << c.step << " " << i;
    EXPECT_NEAR(arrow[6], std::sqrt(5.0) * s.db.forceIconScale, 1e-12);
  }
  // a generic force stays as it is: (6, 4, 0) at step 2
  EXPECT_NEAR(s.db.forceArrows[0].first->matrix[4], 4 / std::sqrt(52.0), 1e-7);
}

namespace {

// Records what the playback shows of a flexible body.
class DeformationRecorder : public FlexibleBodyFileImport {
 public:
  void ShowDeformation(FlexibleBodyModel& body, const std::vector<double>& u,
                       double scale) override {
    shown = u;
    shownScale = scale;
    shownAt = body.displayPosition[2];
  }
  std::vector<double> shown;
  double shownScale = 0, shownAt = 0;
};

// a state file of one flexible body at (0, 0, -k) in step k with the modal coordinates q(k)
std::string flexSrf(int steps, int modes, const std::function<double(int, int)>& q) {
  return commonHeader("State Result File (.srf)") + topology("1") + rows(steps, 1, [&](int k, int) {
           std::string line = "0 0 " + std::to_string(-k) + " 1 0 0 0 1 0 0 0 1";
           for (int j = 0; j < modes; ++j) line += " " + std::to_string(q(k, j));
           return line;
         });
}

}  // namespace

// A flexible body's step shows it deformed by u = Phi*q of that step's modal coordinates with
// its deformation scale, at the step's pose; the modes past 200 or a line short of the body's
// modes refuse the state file.
TEST(DATABASE_Results, FlexibleBodyDeformsByItsModalCoordinates) {
  for (unsigned modes : {3u, 201u}) {
    SCOPED_TRACE(modes);
    tvtest::BeamSpec spec;
    spec.elements = modes > 3 ? 34 : 4;  // 6 * 35 dofs hold 201 elastic modes
    spec.modes = modes;
    const tvtest::BeamModel beam = tvtest::buildBeamModel(spec);
    tvtest::TempDir dir;
    tvtest::writeBeamMtx(beam, dir.file("beam.mtx"), tvtest::MtxStorage::FullRows, false);
    RecordingView view;
    RecordingTree tree;
    RecordingMessages messages;
    DeformationRecorder flex;
    DATABASE db(&view, &tree, &messages, &flex);
    SetNewModelDefaults(db);
    auto* body = new FlexibleBodyModel("beam");
    ASSERT_TRUE(flex.ImportModes(*body, dir.file("beam.mtx"), messages)) << messages.all();
    body->deformationScale = 20;
    db.AddFlexibleBody(body);
    auto q = [](int k, int j) { return 0.01 * k * (j + 1); };
    const int n = static_cast<int>(modes);
    if (modes > 200) {
      dir.write("run.srf", flexSrf(2, n, q));
      EXPECT_FALSE(db.ImportResults(dir.file("run")));
      EXPECT_NE(messages.all().find("The flexible body beam has 201 modes; results are read for "
                                    "at most 200."),
                std::string::npos)
          << messages.all();
      continue;
    }
    dir.write("short.srf", flexSrf(2, n - 1, q));
    EXPECT_FALSE(db.ImportResults(dir.file("short")));
    EXPECT_NE(messages.all().find("short.srf has a short or broken line"), std::string::npos)
        << messages.all();
    dir.write("run.srf", flexSrf(3, n, q));
    ASSERT_TRUE(db.ImportResults(dir.file("run"))) << messages.all();
    ASSERT_EQ(db.stateResults[0].modeCount, n);
    db.ApplyResultStep(2);
    const std::size_t nodes = beam.nodeX.size();
    ASSERT_EQ(flex.shown.size(), 3 * nodes);
    EXPECT_EQ(flex.shownScale, 20);
    EXPECT_EQ(flex.shownAt, -2);
    for (std::size_t p = 0; p < nodes; ++p)
      for (unsigned d = 0; d < 3; ++d) {
        double u = 0;
        for (int j = 0; j < n; ++j) u += beam.phi(6 * p + d, j) * static_cast<float>(q(2, j));
        EXPECT_NEAR(flex.shown[3 * p + d], u, 1e-9) << p << " " << d;
      }
  }
}
