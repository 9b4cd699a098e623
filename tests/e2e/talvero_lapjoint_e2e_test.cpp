// Runs the solver program on a cantilever of one flexible body from its own MTX file whose tip
// region rests on its middle region through a lap joint, released under gravity: friction in the
// joint takes the energy of the sideways vibration, which a joint without friction keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "TV_BeamMtx.h"
#include "TV_LapJointData.h"
#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::clampedBeam;
using tvtest::TempDir;

const int kSuccess = 2;
const double kMu = 0.5;

unsigned tipNode() { return static_cast<unsigned>(clampedBeam().nodeX.size() - 1); }

// the last two nodes rest on two nodes of the middle: gravity (-z) presses them on; the
// sideways direction y is the first tangential one
std::string writeJoint(const TempDir& dir) {
  const unsigned tip = tipNode();
  const std::vector<tvtest::LapJointPair> pairs = {{tip, tip / 2, 0.0, 101},
                                                   {tip - 1, tip / 2 - 1, 0.0, 102}};
  return tvtest::writeLapJointData(clampedBeam(), pairs, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, dir.path,
                                   "joint");
}

std::string model(const std::string& folder, const std::string& friction) {
  const std::string node = std::to_string(clampedBeam().nodeLabels[0]);
  return "Header talveroHeader\n% lap joint\nEndHeader\n"
         "Body Rigid_EulerParameter_PAI\n\tBodyName = Clamp\n\tBodyID = 1\n\tMass = 0.5\n"
         "\tInertia = 0.01, 0.01, 0.01\n\tLocationCenterMass = -0.5, 0, 0\n"
         "\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n\tInitialVelocityVector = 0, 0, 0\n"
         "\tInitialOmegaVector = 0, 0, 0\nEndBody\n"
         "Body MBS_FlexBody_Full\n\tBodyName = Beam\n\tBodyID = 2\n\tIs_Itf_active = yes\n"
         "\tIs_QuadraticTermOF_Itt_active = yes\n\tPath2MtxFile = beam.mtx\n"
         "\tLocationCenterMass = 0, 0, 0\n\tOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\n"
         "\tInitialVelocityVector = 0, 0, 0\n\tInitialOmegaVector = 0, 0, 0\n"
         "\tGlobalDampingFactor = 0.0\nEndBody\n" +
         tvtest::genericLock("ground", "1, 0", "-0.5, 0, 0", {"dx", "dy", "dz", "ax", "ay", "az"}) +
         "Constraint FixRiBoFleBo\n\tConstraintID = root\n\tBodyIDs = 1, 2\n"
         "\tLocation = -0.5, 0, 0\n\tInterfaceNode = " +
         node +
         "\nEndConstraint\n"
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, -1, -9.81\nEndForce\n"
         "Force FlexBodyJointForce\n\tForceID = 9\n\tBodyIDs = 2, 0\n"
         "\tFilesCreatedViaContactDefiner = " +
         folder +
         "\n\tContactModel = Linear\n"
         "\tContactParameter = 5000, 0\n\tFrictionModel = " +
         friction +
         "\n"
         "\tFrictionParameter = 0.5, 50000, 0, 0.5\n\tOutputNormalGap = yes\n"
         "\tOutputContactPressure = yes\n\tOutputContactStatus = yes\n"
         "\tOutputRelativeTangentialDisplacement = yes\n\tOutputTangentialStress = yes\n"
         "EndForce\n"
         "Simulation Dynamic\n\tSimulationTimeEnd = 0.4\n\tOutputTimeStepSize = 4e-3\n"
         "\tWriteStateResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
         "\tGlobalErrorTolerance = 1e-6\n\tSolverMaxTimeStep = 2e-3\n\tModifyNewmark = yes\n"
         "EndSolver\n";
}

// one row block of the .jrf file: the time and per quantity one value per slave point
struct JointRow {
  double t;
  std::vector<std::vector<double>> quantities;
};

struct JointRun {
  explicit JointRun(const std::string& friction) {
    tvtest::writeBeamMtx(clampedBeam(), dir.file("beam.mtx"), tvtest::MtxStorage::FullRows, false);
    const std::string path = dir.write("joint.tvs", model(writeJoint(dir), friction));
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
    std::istringstream s(TempDir::read(dir.file("joint.9jrf")));
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    // with friction the rows start on line 36, seven lines each
    for (std::size_t k = 35; k + 7 <= lines.size(); k += 7) {
      JointRow row{tvtest::numbersOf(lines[k]).at(0), {}};
      for (unsigned q = 1; q <= 6; ++q) row.quantities.push_back(tvtest::numbersOf(lines[k + q]));
      rows.push_back(row);
    }
    // sideways elastic displacement of the tip: the modal coordinates of the .srf (the
    // coordinates over their angular frequencies) times the mass-normalised shapes
    const tvtest::ResultFile states = tvtest::readResultFile(dir.file("joint.srf"), 2);
    for (std::size_t k = 0; k < states.rows.size(); ++k) {
      double y = 0.0;
      for (unsigned i = 0; i < clampedBeam().phi.cols; ++i)
        y += clampedBeam().phi(6 * tipNode() + 1, i) * states.rows[k][1][12 + i];
      tipTimes.push_back(states.times[k]);
      tipY.push_back(y);
    }
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  // peak-to-peak of the tip's sideways displacement over [t0, t1]
  double tipRange(double t0, double t1) const {
    double lo = 1e300, hi = -1e300;
    for (std::size_t k = 0; k < tipY.size(); ++k)
      if (tipTimes[k] >= t0 && tipTimes[k] <= t1) {
        lo = std::min(lo, tipY[k]);
        hi = std::max(hi, tipY[k]);
      }
    return hi - lo;
  }
  TempDir dir;
  int exitCode = -1;
  std::vector<std::string> lines;
  std::vector<JointRow> rows;
  std::vector<double> tipTimes, tipY;
};

}  // namespace

// the sideways vibration (about 8 Hz) keeps its range over three periods without friction and
// dies down with it; where the sides slide their stress sits at its limit; the file's layout
TEST(LapJoint, FrictionTakesTheVibrationsEnergy) {
  JointRun friction("Coulomb");
  // an unknown friction name runs no friction law; the tangential motion is still reported
  JointRun free("Frictionless");
  ASSERT_EQ(friction.exitCode, kSuccess) << friction.console();
  ASSERT_EQ(free.exitCode, kSuccess) << free.console();
  ASSERT_EQ(friction.rows.size(), 101u);
  ASSERT_EQ(free.rows.size(), friction.rows.size());
  ASSERT_EQ(friction.tipY.size(), friction.rows.size());
  EXPECT_DOUBLE_EQ(friction.rows.back().t, 0.4);

  const double freeEarly = free.tipRange(0.0, 0.12), freeLate = free.tipRange(0.28, 0.4);
  const double early = friction.tipRange(0.0, 0.12), late = friction.tipRange(0.28, 0.4);
  EXPECT_GT(freeLate / freeEarly, 0.95) << freeEarly << " " << freeLate;
  EXPECT_LT(late / early, 0.4) << early << " " << late;

  // pressed on by gravity; each direction's stress is at most mu p, and at the limit of one
  // direction at least where the point slides
  unsigned sliding = 0, pressed = 0;
  for (const JointRow& row : friction.rows)
    for (unsigned i = 0; i < 2; ++i) {
      const double p = row.quantities[1][i], status = row.quantities[2][i];
      const double stress = row.quantities[5][i];
      pressed += p > 0.0;
      EXPECT_GE(p, 0.0);
      EXPECT_LE(stress, std::sqrt(2.0) * kMu * p * (1 + 1e-9) + 1e-12) << row.t;
      if (status == 2.0) {
        ++sliding;
        EXPECT_GE(stress, kMu * p * (1 - 1e-9)) << row.t;
      }
    }
  EXPECT_GT(pressed, friction.rows.size());
  EXPECT_GT(sliding, 20u);
  for (const JointRow& row : free.rows) EXPECT_EQ(row.quantities[5][0], 0.0);

  const std::vector<std::string>& lines = friction.lines;
  EXPECT_EQ(lines[1], "Result file for joint force with ID 9 based on a simulation via Talvero.");
  EXPECT_EQ(lines[19], "Contact model: 0");
  EXPECT_EQ(lines[20], "Contact Parameters: 5000 ");
  EXPECT_EQ(lines[21], "Friction model: 0");
  EXPECT_EQ(lines[22], "Friction Parameters: 0.5 50000 0 ");
  EXPECT_EQ(free.lines[22], "Friction Parameters: 0.5 50000 0 ");
  EXPECT_EQ(lines[23], "Number of Slave Nodes: 2");
  EXPECT_EQ(lines[26], "1 2 3 4 5 6 ");
  EXPECT_EQ(lines[30], "101 102 ");
  EXPECT_EQ(lines[33], "Data");
  EXPECT_EQ(tvtest::numbersOf(lines[35]), std::vector<double>{0.0});
  EXPECT_EQ(lines.size(), 35u + 7 * friction.rows.size());
  EXPECT_EQ(free.lines[21], "Friction model: 100");
}

// the Dahl law, whose Jacobian is formed by differences of the force in every Newton update,
// takes the vibration's energy too
TEST(LapJoint, DahlFrictionTakesTheVibrationsEnergyToo) {
  JointRun dahl("Dahl");
  ASSERT_EQ(dahl.exitCode, kSuccess) << dahl.console();
  ASSERT_EQ(dahl.rows.size(), 101u);
  EXPECT_EQ(dahl.lines[21], "Friction model: 1");
  const double early = dahl.tipRange(0.0, 0.12), late = dahl.tipRange(0.28, 0.4);
  EXPECT_LT(late / early, 0.4) << early << " " << late;
}

// Relative paths in the model (the modal file, the contact data folder) lie beside the model
// file however the model is named: bare, from "./" or absolutely from elsewhere.
TEST(LapJoint, RelativePathsLieBesideTheModelFile) {
  TempDir dir;
  tvtest::writeBeamMtx(clampedBeam(), dir.file("beam.mtx"), tvtest::MtxStorage::FullRows, false);
  writeJoint(dir);
  std::string text = model("joint", "NoFriction");
  text.replace(text.find("SimulationTimeEnd = 0.4"), 23, "SimulationTimeEnd = 0.02");
  dir.write("joint.tvs", text);
  std::string missing = text;
  missing.replace(missing.find("beam.mtx"), 8, "nothere.mtx");
  dir.write("missing.tvs", missing);
  const struct {
    std::string input, workingDirectory;
  } forms[] = {{"joint.tvs", dir.path}, {"./joint.tvs", dir.path}, {dir.file("joint.tvs"), "/"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.input);
    EXPECT_EQ(tvtest::runSolverProgram(TALVERO_PROGRAM, form.input, dir.file("console.txt"),
                                       form.workingDirectory),
              kSuccess)
        << TempDir::read(dir.file("console.txt"));
  }
  // a path that does not open is named as it was resolved, not tried elsewhere
  EXPECT_EQ(
      tvtest::runSolverProgram(TALVERO_PROGRAM, "missing.tvs", dir.file("console.txt"), dir.path),
      3);
  const std::string status = TempDir::read(dir.file("missing.status"));
  EXPECT_NE(status.find("nothere.mtx"), std::string::npos) << status;
  EXPECT_EQ(status.find("/nothere.mtx"), std::string::npos) << status;
}
