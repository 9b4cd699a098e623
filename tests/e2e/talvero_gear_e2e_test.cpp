// Runs the solver program on geared models: bodies on revolutes to ground, the first driven at
// constant speed, coupled by gears; checks the turns and the gear rows of the result files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TV_TempDir.h"

namespace {

using tvtest::TempDir;

const int kSuccess = 2;
const double kPi = 3.14159265358979323846;
const double kG = 9.81;
// the drive: 20 turns in one second
const double kOmega = 40.0 * kPi;

int runTalvero(const std::string& input, const std::string& consoleFile) {
  const std::string command = std::string("'") + TALVERO_PROGRAM + "' '" + input +
                              "' SCREENANDFILE > '" + consoleFile + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<double> numbersOf(const std::string& line) {
  std::istringstream stream(line);
  stream.imbue(std::locale::classic());
  std::vector<double> values;
  double value = 0.0;
  while (stream >> value) values.push_back(value);
  return values;
}

// Rows of a result file after its 18 header lines: per time, one row per element.
std::vector<std::vector<std::vector<double>>> readRows(const std::string& path,
                                                       std::size_t numElements,
                                                       std::vector<double>* times) {
  std::vector<std::vector<std::vector<double>>> rows;
  std::istringstream stream(TempDir::read(path));
  std::string line;
  for (int i = 0; i < 18 && std::getline(stream, line); ++i) {
  }
  while (std::getline(stream, line)) {
    const std::vector<double> time = numbersOf(line);
    if (time.size() != 1) break;
    times->push_back(time[0]);
    rows.emplace_back();
    for (std::size_t i = 0; i < numElements && std::getline(stream, line); ++i)
      rows.back().push_back(numbersOf(line));
  }
  return rows;
}

std::string text(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

// A body at x on the x axis with its centre of mass offset by dx, turning about z at omega.
std::string body(const std::string& id, double x, double dx, double omega,
                 const std::string& axes = "1,0,0,0,1,0,0,0,1") {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" + id + "\n\tBodyID = " + id +
         "\n\tInitialVelocityVector = 0, " + text(omega * dx) +
         ", 0\n\tInitialOmegaVector = 0, 0, " + text(omega) +
         "\n\tMass = 1.5\n\tLocationCenterMass = " + text(x + dx) +
         ", 0, 0\n\tInertia = 0.01, 0.02, 0.03\n\tOrientationPAI = " + axes + "\nEndBody\n";
}

// revolute about z at (x, 0, 0) to ground
std::string bearing(const std::string& id, double x) {
  return "Constraint Generic\n\tConstraintID = bearing" + id + "\n\tBodyIDs = " + id +
         ", 0\n\tLocation = " + text(x) +
         ", 0, 0\n\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n\taxFixed = yes\n"
         "\tayFixed = yes\nEndConstraint\n";
}

std::string gear(const std::string& id, const std::string& bodies, double m1, double m2,
                 const std::string& axis2 = "0, 0, 1") {
  return "Constraint Gear\n\tConstraintID = " + id + "\n\tBodyIDs = " + bodies +
         "\n\tLocationBody1 = 0.1, 0.2, 0\n\tLocationBody2 = 0.3, -0.1, 0\n"
         "\tVectorBody1 = 0, 0, 1\n\tVectorBody2 = " +
         axis2 + "\n\tMultiplier = " + text(m1) + ", " + text(m2) + "\nEndConstraint\n";
}

// body 1 turned at omega from the start by a motion on its angle about z
std::string drive(double omega) {
  return "Measure Rotational\n\tMeasureID = turn\n\tMeasureName = turn\n\tBodyIDs = 1, 0\n"
         "\tMeasureMode = disp\n\tMeasureCoordinate = Angle\n"
         "\tMeasureLocation_Body1 = 0, 0, 0\n\tMeasureLocation_Body2 = 0, 0, 0\n"
         "\tMeasureVec = 1, 0, 0\n\tMeasurePlaneVec1 = 1, 0, 0\n\tMeasurePlaneVec2 = 0, 1, 0\n"
         "\tIsStateMeasure = yes\nEndMeasure\n"
         "Constraint TimeMotion\n\tConstraintID = drive\n\tBodyIDs = 1, 0\n"
         "\tPointOfApplication_Body1 = 0, 0, 0\n\tMeasure = turn\n\tMotionExpression = " +
         text(omega) + " * simtime[]\n\tActivationPeriod = 0\nEndConstraint\n";
}

// Gravity along -y, so a body whose centre of mass is off its bearing needs a torque about z;
// full Newton iterations (no reused factorisation) solve the rows to round-off.
std::string model(const std::string& elements) {
  return "Header talveroHeader\n% geared model\nEndHeader\n" + elements +
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, -9.81, 0\nEndForce\n"
         "Simulation Dynamic\n\t SimulationTimeEnd = 1\n\t OutputTimeStepSize = 1e-2\n"
         "\t WriteStateResultFile = yes\n\t WriteConstraintForceResultFile = yes\n"
         "\t WriteExtConstraintLagrangeResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 0\n"
         "\t GlobalErrorTolerance = 1e-4\n\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n"
         "EndSolver\n";
}

// Angles of the bodies about z from the rotation matrices of the state rows, continued over
// the output steps (each less than half a turn).
std::vector<std::vector<double>> turnAngles(
    const std::vector<std::vector<std::vector<double>>>& states) {
  std::vector<std::vector<double>> angles;
  for (const auto& rows : states) {
    std::vector<double> now;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // A00 and A10 are entries 3 and 4 of the row
      const double principal = std::atan2(rows[k][4], rows[k][3]);
      if (angles.empty()) {
        now.push_back(principal);
        continue;
      }
      const double last = angles.back()[k];
      now.push_back(last + std::remainder(principal - last, 2.0 * kPi));
    }
    angles.push_back(now);
  }
  return angles;
}

struct GearRun {
  std::vector<double> times;
  std::vector<std::vector<double>> angles;                  // per time, per body
  std::vector<std::vector<std::vector<double>>> reactions;  // per time, per constraint
  std::vector<std::vector<std::vector<double>>> multipliers;
};

GearRun run(const std::string& tvs, std::size_t numBodies, std::size_t numConstraints) {
  TempDir dir;
  GearRun r;
  const std::string path = dir.write("gears.tvs", tvs);
  EXPECT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  r.angles = turnAngles(readRows(dir.file("gears.srf"), numBodies, &r.times));
  std::vector<double> times;
  r.reactions = readRows(dir.file("gears.crf"), numConstraints, &times);
  times.clear();
  r.multipliers = readRows(dir.file("gears.lrf"), numConstraints, &times);
  return r;
}

// The gear row of the constraint result file: gear points, zero forces, the points again and
// the torques, whose z components are -m1 lambda / 2 and m2 lambda / 2.
void checkGearRow(const std::vector<double>& row, double lambda, double m1, double m2) {
  ASSERT_EQ(row.size(), 24u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row[3 + i], 0.0);
    EXPECT_EQ(row[15 + i], 0.0);
    EXPECT_EQ(row[6 + i], row[i]);
    EXPECT_EQ(row[18 + i], row[12 + i]);
  }
  const double scale = 1e-9 * (1.0 + std::fabs(lambda));
  EXPECT_NEAR(row[11], -0.5 * m1 * lambda, scale);
  EXPECT_NEAR(row[23], 0.5 * m2 * lambda, scale);
}

}  // namespace

// Two bodies on revolutes, body 1 driven through 20 turns: body 2 turns at m1/m2 of it, forwards
// and backwards and at negative ratios. Body 2's centre of mass is off its bearing, so at
// constant speed the gear carries the gravity torque m g r cos(phi2) to it (to the integration
// error of the multipliers, once the start-up transient has passed).
TEST(GearedModels, TwoBodiesTurnAtTheMultiplierRatio) {
  struct Case {
    double m1, m2, omega;
  };
  const double offset = 0.05, mass = 1.5;
  for (const Case& c :
       {Case{1.0, 2.0, kOmega}, Case{1.0, -2.0, kOmega}, Case{-1.0, 1.5, -kOmega}}) {
    SCOPED_TRACE(testing::Message()
                 << "multipliers " << c.m1 << ", " << c.m2 << ", drive " << c.omega);
    const double ratio = c.m1 / c.m2;
    const GearRun r =
        run(model(body("1", 0.0, 0.0, c.omega) + body("2", 0.4, offset, ratio * c.omega) +
                  bearing("1", 0.0) + bearing("2", 0.4) + drive(c.omega) +
                  gear("gear", "1, 2", c.m1, c.m2)),
            2, 12);
    ASSERT_GT(r.times.size(), 90u);
    ASSERT_NEAR(r.times.back(), 1.0, 1e-12);
    double largestRatioError = 0.0, largestTorqueError = 0.0;
    for (std::size_t k = 0; k < r.times.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "t = " << r.times[k]);
      const double phi1 = r.angles[k][0], phi2 = r.angles[k][1];
      largestRatioError = std::max(largestRatioError, std::fabs(c.m1 * phi1 - c.m2 * phi2));
      EXPECT_NEAR(phi1, c.omega * r.times[k], 1e-9);
      // gear: the last of the 12 constraints (10 bearing rows, the drive, the gear)
      const double lambda = r.multipliers[k][11].at(0);
      checkGearRow(r.reactions[k][11], lambda, c.m1, c.m2);
      // past the start-up transient of the integrator
      if (r.times[k] < 0.1) continue;
      const double torque = mass * kG * offset * std::cos(phi2);
      largestTorqueError = std::max(largestTorqueError, std::fabs(r.reactions[k][11][23] - torque));
    }
    const double turns1 = r.angles.back()[0] / (2.0 * kPi);
    const double turns2 = r.angles.back()[1] / (2.0 * kPi);
    EXPECT_NEAR(std::fabs(turns1), 20.0, 1e-9);
    EXPECT_NEAR(turns2, ratio * turns1, 1e-9);
    EXPECT_LT(largestRatioError, 1e-11);
    EXPECT_LT(largestTorqueError, 0.01 * mass * kG * offset);
    std::printf(
        "gear %g:%g, %.1f and %.1f turns: largest |m1 phi1 - m2 phi2| %.2e rad, "
        "largest torque error %.2e N m\n",
        c.m1, c.m2, turns1, turns2, largestRatioError, largestTorqueError);
  }
}

// Two gears in series keep the product of their ratios; the third body starts rotated, so its
// gear angle comes from the relative rotation (extraction branches 1 and 4 while it turns).
TEST(GearedModels, GearTrainKeepsTheProductRatio) {
  const double a1 = 1.0, a2 = 2.0, b1 = 1.5, b2 = -1.5;
  const double ratio12 = a1 / a2, ratio13 = ratio12 * b1 / b2;
  const std::string tilted = "1,0,0,0,0.6,0.8,0,-0.8,0.6";
  const GearRun r = run(model(body("1", 0.0, 0.0, kOmega) + body("2", 0.4, 0.05, ratio12 * kOmega) +
                              body("3", 0.9, 0.0, ratio13 * kOmega, tilted) + bearing("1", 0.0) +
                              bearing("2", 0.4) + bearing("3", 0.9) + drive(kOmega) +
                              gear("first", "1, 2", a1, a2) + gear("second", "2, 3", b1, b2)),
                        3, 18);
  ASSERT_GT(r.times.size(), 90u);
  double largest = 0.0;
  for (std::size_t k = 0; k < r.times.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "t = " << r.times[k]);
    const std::vector<double>& phi = r.angles[k];
    // body 3's angle about z relative to its start
    const double phi3 = phi[2] - r.angles[0][2];
    largest = std::max(largest, std::fabs(phi3 - ratio13 * phi[0]));
    EXPECT_NEAR(phi[1], ratio12 * phi[0], 1e-11);
    checkGearRow(r.reactions[k][16], r.multipliers[k][16].at(0), a1, a2);
    checkGearRow(r.reactions[k][17], r.multipliers[k][17].at(0), b1, b2);
  }
  const double turns1 = r.angles.back()[0] / (2.0 * kPi);
  const double turns3 = (r.angles.back()[2] - r.angles[0][2]) / (2.0 * kPi);
  EXPECT_NEAR(turns1, 20.0, 1e-9);
  EXPECT_NEAR(turns3, ratio13 * turns1, 1e-9);
  EXPECT_LT(largest, 1e-11);
  std::printf(
      "gear train %g:%g then %g:%g: %.1f turns in, %.1f turns out, largest "
      "|phi3 - %g phi1| %.2e rad\n",
      a1, a2, b1, b2, turns1, turns3, ratio13, largest);
}

// A constant torque on body 1 of a 1:2 pair spins both up from rest: phi1 = a t^2 / 2 with
// a = T / (J1 + J2 / 4). An axis given at another length is used normalised, with a warning;
// a zero axis refuses the gear.
TEST(GearedModels, AxesOfAnyLengthGiveTheUnitAxisRatio) {
  const double torque = 1.0, j = 0.03, endTime = 2.0;
  const double a = torque / (j + 0.25 * j);
  const std::string warning =
      "WARNING: Key <VectorBody2> of Gear-Constraint <gear> is not a unit vector (its length "
      "differs from 1 by 1e-5 or more), so the gear uses it normalised!";
  struct Case {
    const char* axis2;
    bool warned;
  };
  for (const Case& c : {Case{"0, 0, 1", false}, Case{"0, 0, 2", true}, Case{"0, 0, 0.3", true}}) {
    SCOPED_TRACE(c.axis2);
    TempDir dir;
    const std::string path = dir.write(
        "pair.tvs",
        "Header talveroHeader\n% geared pair\nEndHeader\n" + body("1", 0.0, 0.0, 0.0) +
            body("2", 0.4, 0.0, 0.0) + bearing("1", 0.0) + bearing("2", 0.4) +
            gear("gear", "1, 2", 1.0, 2.0, c.axis2) +
            "Force GenericTorque\n\tForceID = motor\n\tBodyIDs = 1, 0\n\tTorqueExpression = " +
            text(torque) +
            "\n\tAxis = 0, 0, 1\n\tAxisType = SpaceFixed\nEndForce\n"
            "Simulation Dynamic\n\t SimulationTimeEnd = 2\n\t OutputTimeStepSize = 0.01\n"
            "\t WriteStateResultFile = yes\nEndSimulation\n"
            "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 0\n"
            "\t GlobalErrorTolerance = 1e-6\n\t SolverMaxTimeStep = 1e-3\n"
            "\t ModifyNewmark = yes\nEndSolver\n");
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const std::string status = TempDir::read(dir.file("pair.status"));
    EXPECT_EQ(status.find(warning) != std::string::npos, c.warned) << status;
    std::vector<double> times;
    const std::vector<std::vector<double>> angles =
        turnAngles(readRows(dir.file("pair.srf"), 2, &times));
    ASSERT_FALSE(times.empty());
    ASSERT_NEAR(times.back(), endTime, 1e-12);
    for (std::size_t k = 0; k < times.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "t = " << times[k]);
      EXPECT_NEAR(angles[k][1], 0.5 * angles[k][0], 1e-9);
      EXPECT_NEAR(angles[k][0], 0.5 * a * times[k] * times[k], 1e-4 * (1.0 + angles[k][0]));
    }
  }
  TempDir dir;
  const std::string path = dir.write(
      "zero.tvs", model(body("1", 0.0, 0.0, 0.0) + body("2", 0.4, 0.0, 0.0) + bearing("1", 0.0) +
                        bearing("2", 0.4) + gear("gear", "1, 2", 1.0, 2.0, "0, 0, 0")));
  EXPECT_NE(runTalvero(path, dir.file("console.txt")), kSuccess);
  const std::string status = TempDir::read(dir.file("zero.status"));
  EXPECT_NE(status.find("ERROR: Gear-Constraint <gear>: the components of VectorBody2 must be "
                        "finite and must not sum to zero!"),
            std::string::npos)
      << status;
}
