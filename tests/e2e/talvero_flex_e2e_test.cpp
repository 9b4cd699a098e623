// Runs the solver program on a cantilever made of a flexible body from its own MTX file, held
// through a rigid body fixed to ground, and checks the result files against the beam's closed
// forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TV_BeamMtx.h"
#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::clampedBeam;
using tvtest::readResultFile;
using tvtest::ResultFile;
using tvtest::TempDir;

const int kSuccess = 2;
const int kInputFailed = 3;
const double kPi = 3.14159265358979323846;
const double kG = 9.81;

// translational shapes of the tip node in the body's modal coordinates (the converter scales
// the mass-normalised modes by 1/omega), as a 3 x n matrix file
std::string tipShapes() {
  const tvtest::BeamModel& b = clampedBeam();
  const unsigned tip = static_cast<unsigned>(b.nodeX.size() - 1);
  const unsigned n = static_cast<unsigned>(b.frequencies.size());
  std::string text = "3 " + std::to_string(n) + "\n";
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned i = 0; i < n; ++i)
      text += tvtest::mtxNumber(b.phi(6 * tip + r, i) / (2.0 * kPi * b.frequencies[i])) + " ";
    text += "\n";
  }
  return text;
}

std::string flexBody(const std::string& mtxFile, const std::string& itf,
                     const std::string& omega = "0, 0, 0") {
  return "Body MBS_FlexBody_Full\n\tBodyName = Beam\n\tBodyID = 2\n\tIs_Itf_active = " + itf +
         "\n\tIs_QuadraticTermOF_Itt_active = " + itf + "\n\tPath2MtxFile = " + mtxFile +
         "\n\tLocationCenterMass = 0, 0, 0\n\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "\tInitialVelocityVector = 0, 0, 0\n\tInitialOmegaVector = " +
         omega + "\n\tGlobalDampingFactor = 0.0\nEndBody\n";
}

// rigid clamp at the beam's root, fixed to ground, the fixed joint to the flexible body, the
// tip measure and gravity
std::string cantilever(const std::string& mtxFile, const std::string& simulation,
                       const std::string& solver, const std::string& itf = "yes") {
  const std::string node = std::to_string(clampedBeam().nodeLabels[0]);
  return "Header talveroHeader\n% cantilever\nEndHeader\n"
         "Body Rigid_EulerParameter_PAI\n\tBodyName = Clamp\n\tBodyID = 1\n\tMass = 0.5\n"
         "\tInertia = 0.01, 0.01, 0.01\n\tLocationCenterMass = -0.5, 0, 0\n"
         "\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n\tInitialVelocityVector = 0, 0, 0\n"
         "\tInitialOmegaVector = 0, 0, 0\nEndBody\n" +
         flexBody(mtxFile, itf) +
         tvtest::genericLock("ground", "1, 0", "-0.5, 0, 0", {"dx", "dy", "dz", "ax", "ay", "az"}) +
         "Constraint FixRiBoFleBo\n\tConstraintID = root\n\tBodyIDs = 1, 2\n"
         "\tLocation = -0.5, 0, 0\n\tInterfaceNode = " +
         node +
         "\nEndConstraint\n"
         "Measure FlexTranslational\n\tMeasureID = tip\n\tMeasureName = tip\n\tBodyIDs = 2, 0\n"
         "\tMeasureMode = disp\n\tMeasureCoordinate = Z\n\tMeasureLocation_Body1 = 0.5, 0, 0\n"
         "\tMeasureLocation_Body2 = 0.5, 0, 0\n\tModeShapeFile = tip.mat\nEndMeasure\n"
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n" +
         simulation + solver;
}

std::string simulation(const std::string& endTime, const std::string& outputStep) {
  return "Simulation Dynamic\n\tSimulationTimeEnd = " + endTime +
         "\n\tOutputTimeStepSize = " + outputStep +
         "\n\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n"
         "\tWriteAccelerationResultFile = yes\n\tWriteMeasureResultFile = yes\nEndSimulation\n";
}

const char* kStatic = "Solver NEWTON\nEndSolver\n";
const char* kHHT =
    "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
    "\tGlobalErrorTolerance = 1e-10\n\tSolverMaxTimeStep = 5e-4\n\tModifyNewmark = yes\n"
    "EndSolver\n";

struct CantileverRun {
  CantileverRun(const std::string& tvs, tvtest::MtxStorage storage = tvtest::MtxStorage::FullRows,
                bool crlf = false) {
    dir.write("tip.mat", tipShapes());
    tvtest::writeBeamMtx(clampedBeam(), dir.file("beam.mtx"), storage, crlf);
    path = dir.write("cantilever.tvs", tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  ResultFile result(const std::string& extension, std::size_t elements) const {
    return readResultFile(dir.file("cantilever" + extension), elements);
  }
  TempDir dir;
  std::string path;
  int exitCode = -1;
};

// EIy of bending in x-z and the mass per length
double bendingStiffness() { return clampedBeam().spec.youngsModulus * clampedBeam().spec.Iy; }
double massPerLength() { return clampedBeam().spec.density * clampedBeam().spec.area; }

}  // namespace

// every layout of the same MTX file gives the same equilibrium, which is the cantilever's
// tip deflection q L^4 / (8 E I) within the truncation to four modes
TEST(FlexibleCantilever, StaticTipDeflectionUnderGravityForEveryFileLayout) {
  struct Layout {
    const char* title;
    tvtest::MtxStorage storage;
    bool crlf;
  } layouts[] = {{"full rows", tvtest::MtxStorage::FullRows, false},
                 {"full columns", tvtest::MtxStorage::FullColumns, false},
                 {"sparse", tvtest::MtxStorage::Sparse, false},
                 {"full rows, CRLF", tvtest::MtxStorage::FullRows, true}};
  const double L = clampedBeam().spec.length;
  const double expected = -massPerLength() * kG * std::pow(L, 4) / (8.0 * bendingStiffness());
  std::vector<double> tips;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.title);
    CantileverRun run(cantilever("beam.mtx", simulation("1", "1"), kStatic), layout.storage,
                      layout.crlf);
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const ResultFile measures = run.result(".mrf", 1);
    ASSERT_GE(measures.times.size(), 2u);
    tips.push_back(measures.rows.back()[0][0]);
  }
  EXPECT_NEAR(tips[0] / expected, 1.0, 2e-3) << tips[0] << " " << expected;
  for (double tip : tips) EXPECT_EQ(tip, tips[0]);
}

// released undeformed under gravity, the beam swings about its static deflection: the
// z-bending mode's coordinate in the .srf has the cantilever's first bending frequency, the
// tip measure reaches twice the static deflection, and the .vrf and .arf rows carry the
// modal rates
TEST(FlexibleCantilever, FreeVibrationHasTheFirstBendingFrequency) {
  CantileverRun run(cantilever("beam.mtx", simulation("0.2", "5e-4"), kHHT));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  const tvtest::BeamModel& b = clampedBeam();
  const unsigned n = static_cast<unsigned>(b.frequencies.size());
  const ResultFile states = run.result(".srf", 2), velocities = run.result(".vrf", 2),
                   accelerations = run.result(".arf", 2), measures = run.result(".mrf", 1);
  ASSERT_GT(states.times.size(), 350u);
  ASSERT_EQ(states.rows[1][1].size(), 12u + n);
  ASSERT_EQ(velocities.rows[1][1].size(), 6u + n);
  ASSERT_EQ(accelerations.rows[1][1].size(), 6u + n);

  // the tip measure holds the first and second bending modes in z; a centred mean over one
  // period of the second (the z mode of highest frequency in the file) leaves the first
  const unsigned tip = static_cast<unsigned>(b.nodeX.size() - 1);
  unsigned mode = 0;
  for (unsigned i = 1; i < n; ++i)
    if (std::fabs(b.phi(6 * tip + 2, i)) > std::fabs(b.phi(6 * tip + 2, mode))) mode = i;
  std::vector<double> eta, t = states.times;
  for (const auto& row : states.rows) eta.push_back(row[1][12 + mode]);
  const double dt = t[1] - t[0];
  const int half = static_cast<int>(std::lround(0.5 / (b.frequencies[mode] * dt)));
  std::vector<double> z, tz;
  for (int k = half; k + half < static_cast<int>(measures.rows.size()); ++k) {
    double sum = 0.0;
    for (int j = -half; j <= half; ++j) sum += measures.rows[k + j][0][0];
    z.push_back(sum / (2 * half + 1));
    tz.push_back(measures.times[k]);
  }
  const double mean =
      0.5 * (*std::max_element(z.begin(), z.end()) + *std::min_element(z.begin(), z.end()));
  std::vector<double> upward;
  for (std::size_t k = 1; k < z.size(); ++k)
    if (z[k - 1] < mean && z[k] >= mean)
      upward.push_back(tz[k - 1] + (tz[k] - tz[k - 1]) * (mean - z[k - 1]) / (z[k] - z[k - 1]));
  ASSERT_GE(upward.size(), 3u);
  const double period = (upward.back() - upward.front()) / static_cast<double>(upward.size() - 1);
  const double beta = 1.8751040687119611;
  const double f1 = beta * beta / (2.0 * kPi) *
                    std::sqrt(bendingStiffness() / (massPerLength() * std::pow(b.spec.length, 4)));
  EXPECT_NEAR(1.0 / period / f1, 1.0, 1e-4) << 1.0 / period << " " << f1;

  // velocities and accelerations are the rates of the coordinates (central differences of
  // the rows, within the difference error of the second mode's share)
  double vmax = 0.0, amax = 0.0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    vmax = std::max(vmax, std::fabs(velocities.rows[k][1][6 + mode]));
    amax = std::max(amax, std::fabs(accelerations.rows[k][1][6 + mode]));
  }
  for (std::size_t k = 100; k < 110; ++k) {
    const double rate = (eta[k + 1] - eta[k - 1]) / (t[k + 1] - t[k - 1]);
    EXPECT_NEAR(velocities.rows[k][1][6 + mode], rate, 0.03 * vmax);
    const double second =
        (velocities.rows[k + 1][1][6 + mode] - velocities.rows[k - 1][1][6 + mode]) /
        (t[k + 1] - t[k - 1]);
    EXPECT_NEAR(accelerations.rows[k][1][6 + mode], second, 0.1 * amax);
  }

  // the tip swings from 0 to about twice the static deflection
  const double staticTip =
      -massPerLength() * kG * std::pow(b.spec.length, 4) / (8.0 * bendingStiffness());
  double lowest = 0.0;
  for (const auto& row : measures.rows) lowest = std::min(lowest, row[0][0]);
  EXPECT_NEAR(lowest / (2.0 * staticTip), 1.0, 0.05);
}

// a free flexible body in free fall, spinning about its axis: its modal coordinates stay 0 and
// its frame falls as a rigid body does
TEST(FlexibleBody, RigidMotionLeavesTheModesAtRest) {
  TempDir dir;
  tvtest::writeBeamMtx(clampedBeam(), dir.file("beam.mtx"), tvtest::MtxStorage::Sparse, false);
  const std::string tvs = "Header talveroHeader\n% free beam\nEndHeader\n" +
                          flexBody("beam.mtx", "yes", "3, 0, 0") +
                          "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\n"
                          "EndForce\n" +
                          simulation("0.1", "0.01") + kHHT;
  const std::string path = dir.write("free.tvs", tvs);
  ASSERT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const ResultFile states = readResultFile(dir.file("free.srf"), 1);
  ASSERT_EQ(states.times.size(), 11u);
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const std::vector<double>& row = states.rows[k][0];
    const double t = states.times[k];
    EXPECT_NEAR(row[2], -0.5 * kG * t * t, 1e-9);
    for (std::size_t i = 12; i < row.size(); ++i) EXPECT_NEAR(row[i], 0.0, 1e-12);
  }
}

// files that cannot make a flexible body: the reader's texts and the body's refusal
TEST(FlexibleBody, BadMtxFilesAreRefused) {
  std::string good;
  {
    TempDir dir;
    tvtest::writeBeamMtx(clampedBeam(), dir.file("beam.mtx"), tvtest::MtxStorage::FullRows, false);
    good = TempDir::read(dir.file("beam.mtx"));
  }
  const std::size_t names = good.find("SELNOD SELMOD");
  const std::size_t selmod = good.find("SELMOD FULL");
  std::string unknownUnit = good;
  unknownUnit.replace(unknownUnit.find("KILOGRAM"), 8, "POUNDSXX");
  // INVAR6 of four modes declared 5 x 5
  std::string wrongCount = good;
  const std::size_t invar6 = wrongCount.find("INVAR6 FULL RORDER");
  wrongCount.replace(invar6, wrongCount.find('(', invar6) - invar6, "INVAR6 FULL RORDER 5 5 25 ");
  // the node block once more at the end
  const std::size_t selnod = good.find("SELNOD FULL");
  const std::string repeatedSelnod = good + good.substr(selnod, good.find("SELMOD FULL") - selnod);
  // the rows of a block's header, the first label of SELMOD and a value of GENSTIFF replaced
  const auto withRows = [&good](const std::string& keyword, const std::string& rows) {
    std::string text = good;
    const std::size_t at = text.find(keyword + " FULL RORDER ") + keyword.size() + 13;
    return text.replace(at, text.find(' ', at) - at, rows);
  };
  std::string modeNumber = good;
  modeNumber.replace(modeNumber.find('\n', selmod) + 1, 8, "   1e400");
  std::string word = good;
  const std::size_t genstiff = word.find('\n', word.find("GENSTIFF FULL")) + 1;
  word.replace(genstiff, 3, "abc");
  const std::string refused = ": error when reading block (file ";
  struct Case {
    const char* title;
    std::string content;  // empty: no file
    std::string text;
  } cases[] = {
      {"no file", "", "ERROR: Could not open file : "},
      {"garbage bytes", std::string("\x01\xff\x00garbage\n\x7f\x80", 13), ""},
      // the file ends in the block-name lines of its head: the reader has no text of its own
      {"truncated head", good.substr(0, names + 40), ""},
      {"truncated mode block", good.substr(0, selmod + 60), "SELMOD" + refused},
      {"truncated block", good.substr(0, good.find("INVAR9 FULL") + 200), "INVAR9" + refused},
      {"wrong count", wrongCount, "INVAR6" + refused},
      // counts that are no whole positive numbers never read as an empty block
      {"INVAR1 rows nan", withRows("INVAR1", "nan"),
       "INVAR1" + refused + "<dir>, line 26: the row count <nan> is no whole positive number)\n"},
      {"INVAR1 rows abc", withRows("INVAR1", "abc"), "the row count <abc> is no whole"},
      {"INVAR1 rows 0", withRows("INVAR1", "0"), "the row count <0> is no whole"},
      {"INVAR1 rows 0.5", withRows("INVAR1", "0.5"), "the row count <0.5> is no whole"},
      {"INVAR2 rows 0.5", withRows("INVAR2", "0.5"), "INVAR2" + refused},
      {"mode number 1e400", modeNumber, "SELMOD" + refused},
      {"word for a value", word, "GENSTIFF" + refused},
      {"repeated node block", repeatedSelnod,
       "ERROR: The MTX file holds 26 nodes, its mode shapes 13!\n"},
      {"unknown unit", unknownUnit, "Unit of mass not valid!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CantileverRun run(cantilever("bad.mtx", simulation("1", "1"), kStatic));
    if (!c.content.empty()) {
      run.dir.write("bad.mtx", c.content);
      run.exitCode =
          tvtest::runSolverProgram(TALVERO_PROGRAM, run.path, run.dir.file("console.txt"));
    }
    EXPECT_EQ(run.exitCode, kInputFailed);
    const std::string status = TempDir::read(run.dir.file("cantilever.status"));
    // a refused block names the file
    std::string text = c.text;
    if (text.find("<dir>") != std::string::npos)
      text.replace(text.find("<dir>"), 5, run.dir.file("bad.mtx"));
    EXPECT_NE(status.find(text), std::string::npos) << status;
    if (text.find(refused) != std::string::npos) {
      EXPECT_NE(status.find(refused + run.dir.file("bad.mtx") + ", line "), std::string::npos)
          << status;
    }
    EXPECT_NE(status.find("Flex body matrices are not valid! Please check mtx-file!"),
              std::string::npos)
        << status;
  }
}

// a mode-shape file of the tip measure that is no 3 x 4 matrix refuses the model
TEST(FlexibleBody, BadModeShapeFilesAreRefused) {
  const std::string good = tipShapes();
  const std::string rows = good.substr(good.find('\n') + 1);
  std::string word = good;
  word.replace(word.rfind(' ', word.size() - 3) + 1, 0, "abc ");
  struct Case {
    const char* title;
    std::string content;
    std::string text;
  } cases[] = {
      {"one row short", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       "> holds 8 values where its header declares 3 x 4!"},
      {"header larger than the data", "4 4\n" + rows,
       "> holds 12 values where its header declares 4 x 4!"},
      {"a word for a number", word, "> holds a value that is no finite number (value 12)!"},
      {"half a row", "3.5 4\n" + rows,
       "> has a row or column count that is no whole positive number!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CantileverRun run(cantilever("beam.mtx", simulation("1", "1"), kStatic));
    run.dir.write("tip.mat", c.content);
    run.exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, run.path, run.dir.file("console.txt"));
    EXPECT_EQ(run.exitCode, kInputFailed);
    const std::string status = TempDir::read(run.dir.file("cantilever.status"));
    EXPECT_NE(status.find("In Block <Measure> prior to line number "), std::string::npos);
    EXPECT_NE(status.find("ERROR: ModeShapeFile <" + run.dir.file("tip.mat") + c.text),
              std::string::npos)
        << status;
  }
}

// a first mass moment away from zero is reported, and the body is still built
TEST(FlexibleBody, CentreOfMassAwayFromTheFrameIsAWarning) {
  CantileverRun run(cantilever("moved.mtx", simulation("1", "1"), kStatic));
  std::string text = TempDir::read(run.dir.file("beam.mtx"));
  const std::size_t line = text.find('\n', text.find("INVAR2 FULL")) + 1;
  text.replace(line, 25, tvtest::mtxNumber(0.05));
  run.dir.write("moved.mtx", text);
  run.exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, run.path, run.dir.file("console.txt"));
  EXPECT_EQ(run.exitCode, kSuccess) << run.console();
  const std::string status = TempDir::read(run.dir.file("cantilever.status"));
  EXPECT_NE(status.find("WARNING: FeLib_MtxConverter: Center of mass is not in the origin! "
                        "Converting continued!"),
            std::string::npos)
      << status;
}

// the kinematic solver and the kinematic actor work on rigid bodies only
TEST(FlexibleBody, KinematicSolverAndActorRefuseIt) {
  struct Case {
    const char* title;
    std::string extraBlocks, solver, text;
  } cases[] = {
      {"kinematic solver", "", "Solver Newton\nEndSolver\n",
       "ERROR in SOL_KinematicSolver_Newton: The kinematic solver does not take flexible "
       "bodies!"},
      {"kinematic actor",
       "Actor KinematicActor\n\tActorID = 5\n\tBodyID = 2\n\tScaleA_t = 1\n\tScaleA_r = 1\n"
       "\tScaleB = 1\nEndActor\n",
       kStatic,
       "ERROR: Body with ID 2 is a flexible body; a KinematicActor moves rigid bodies "
       "only!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CantileverRun run(c.extraBlocks + cantilever("beam.mtx", simulation("1", "1"), c.solver));
    EXPECT_NE(run.exitCode, kSuccess);
    const std::string status = TempDir::read(run.dir.file("cantilever.status"));
    EXPECT_NE(status.find(c.text), std::string::npos) << status;
  }
}
