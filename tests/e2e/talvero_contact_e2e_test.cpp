// Runs the solver program on models with rigid contacts between triangle-mesh surfaces and
// checks rest depths, force result rows and rebounds against the elastic-foundation law.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::ResultFile;
using tvtest::TempDir;

const int kSuccess = 2;
const double kG = 9.81;

// the law's layer stiffness of each body, E (1 - nu)/((1 + nu)(1 - 2 nu) b) with nu = 0, in
// series; the box's 0.2 x 0.2 bottom face
const double kYoung = 1.0e6, kLayer = 0.01;
const double kStiffness = 0.5 * kYoung / kLayer;
const double kArea = 0.04, kMass = 10.0;

std::string text(double x) {
  std::ostringstream o;
  o.imbue(std::locale::classic());
  o.precision(17);
  o << x;
  return o.str();
}

// box [x0, x1] x [y0, y1] x [z0, z1] as a Wavefront file, faces counter-clockwise from outside
std::string boxObj(double x0, double x1, double y0, double y1, double z0, double z1) {
  std::string obj;
  for (int k = 0; k < 8; ++k)
    obj += "v " + text(k & 1 ? x1 : x0) + " " + text(k & 2 ? y1 : y0) + " " +
           text(k & 4 ? z1 : z0) + "\n";
  return obj + "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
}

std::string body(const std::string& id, double z, double mass, double vz) {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" + id + "\n\tBodyID = " + id +
         "\n\tInitialVelocityVector = 0,0," + text(vz) +
         "\n\tInitialOmegaVector = 0,0,0\n\tMass = " + text(mass) +
         "\n\tLocationCenterMass = 0,0," + text(z) +
         "\n\tInertia = 0.05,0.05,0.05\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

// a 0.2 x 0.2 x 0.1 box of mass 10 with its bottom at height gap above a floor whose top is
// z = 0; the floor is fixed, the box held in x, y and about z; relative surface files
std::string boxOnFloor(double gap, double vz, double dampCompression, double dampExpansion,
                       bool gravity) {
  return body("1", gap + 0.05, kMass, vz) + body("2", -0.05, 100.0, 0.0) +
         tvtest::genericLock("floor", "2, 0", "0,0,-0.05", {"dx", "dy", "dz", "ax", "ay", "az"}) +
         tvtest::genericLock("guide", "1, 0", "0,0," + text(gap + 0.05), {"dx", "dy", "az"}) +
         (gravity ? "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
                  : "") +
         "Force RigidContact\n\tForceID = touch\n\tBodyIDs = 1, 2\n"
         "\tPath2ContactSurface1 = box.obj\n\tPath2ContactSurface2 = floor.obj\n"
         "\tYoungsModulus1 = " + text(kYoung) + "\n\tYoungsModulus2 = " + text(kYoung) +
         "\n\tPoissonsRatio1 = 0\n\tPoissonsRatio2 = 0\n\tLayerThickness1 = " + text(kLayer) +
         "\n\tLayerThickness2 = " + text(kLayer) +
         "\n\tIsNumericJacobiRequired = yes\n\tTask = -2\n\tMaxPenetration = 0.01\n"
         "\tDampingCompression = " + text(dampCompression) +
         "\n\tDampingExpansion = " + text(dampExpansion) +
         "\n\tModeOfDampingTransition = 0\n\tDepthOfDampingTransition = 0\n"
         "\tSlidingFrictionCoeff = 0\n\tFrictionRegularizationVelocity = 0.01\n"
         "\tPositionContactGraphics1 = 0,0," + text(gap) + "\nEndForce\n";
}

std::string model(const std::string& elements, const std::string& endTime,
                  const std::string& outputStep, const std::string& solver) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Simulation Dynamic\n\tSimulationTimeEnd = " + endTime +
         "\n\tOutputTimeStepSize = " + outputStep +
         "\n\tWriteStateResultFile = yes\n\tWriteForceResultFile = yes\nEndSimulation\n" + solver;
}

const char* kStatic = "Solver NEWTON\nEndSolver\n";
const char* kHHT =
    "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
    "\tGlobalErrorTolerance = 1e-10\n\tSolverMaxTimeStep = 1e-4\n\tModifyNewmark = yes\n"
    "EndSolver\n";

struct ContactRun {
  explicit ContactRun(const std::string& tvs) {
    // the box's surface in its own frame, moved up by its surface pose; the floor's top at 0
    dir.write("box.obj", boxObj(-0.1, 0.1, -0.1, 0.1, 0.0, 0.1));
    dir.write("floor.obj", boxObj(-1.0, 1.0, -1.0, 1.0, -0.1, 0.0));
    const std::string path = dir.write("model.tvs", tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  ResultFile states() const { return tvtest::readResultFile(dir.file("model.srf"), 2); }
  // the one force's row per output time of the force result file
  std::vector<std::vector<double>> forceRows() const {
    std::istringstream stream(TempDir::read(dir.file("model.frf")));
    std::string line;
    while (std::getline(stream, line) && line != "Data") {
    }
    std::getline(stream, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(stream, line) && std::getline(stream, line))
      rows.push_back(tvtest::numbersOf(line));
    return rows;
  }
  TempDir dir;
  int exitCode;
};

// the box's penetration at the last output time: bottom below the floor's top
double lastDepth(const ResultFile& states) { return -(states.rows.back()[0][2] - 0.05); }

}  // namespace

// m g = k A d: the static solver and an HHT run from a 1 mm drop end at the same depth, and
// the force rows carry the contact force at the face centre
TEST(RigidContact, RestingBoxSinksToTheStaticDepthOfTheLaw) {
  const double depth = kMass * kG / (kStiffness * kArea);
  struct Case {
    const char* title;
    double gap;
    const char* endTime;
    const char* outputStep;
    const char* solver;
  };
  const Case cases[] = {{"static", -0.8 * depth, "1", "1", kStatic},
                        {"drop", 1e-3, "0.25", "0.05", kHHT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ContactRun run(model(boxOnFloor(c.gap, 0.0, 2e5, 2e5, true), c.endTime, c.outputStep, c.solver));
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const ResultFile states = run.states();
    ASSERT_GE(states.times.size(), 2u);
    EXPECT_NEAR(lastDepth(states) / depth, 1.0, 1e-3) << lastDepth(states) << " " << depth;

    const std::vector<std::vector<double>> forces = run.forceRows();
    ASSERT_EQ(forces.size(), states.times.size());
    const std::vector<double>& row = forces.back();
    ASSERT_EQ(row.size(), 24u);
    // body 1: mean contact point, force, zero, torque; body 2: the point, -force, zero, torque
    const double N = kMass * kG;
    const double expected[24] = {0, 0, -0.5 * depth, 0, 0, N, 0, 0, 0, 0, 0, 0,
                                 0, 0, -0.5 * depth, 0, 0, -N, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 24; ++i)
      EXPECT_NEAR(row[i], expected[i], (i % 12) / 3 == 1 ? 1e-3 * N : 1e-6) << i;
  }
}

// a flat face thrown onto the floor without gravity, damped in compression only: the linear
// spring-damper k A, c A of the law gives the rebound speed ratio
//   e = exp(-zeta / sqrt(1 - zeta^2) atan(sqrt(1 - zeta^2) / zeta)),
// the compression ending at rest with the energy it kept, the expansion free of damping
TEST(RigidContact, ThrownBoxReboundsWithTheRestitutionOfTheDamping) {
  const double v0 = 0.5;
  for (double damping : {0.0, 5e4, 1.5e5}) {
    SCOPED_TRACE(damping);
    ContactRun run(model(boxOnFloor(1e-3, -v0, damping, 0.0, false), "0.05", "0.005", kHHT));
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const ResultFile states = run.states();
    ASSERT_GE(states.times.size(), 10u);
    // free flight after the rebound: the speed from the last two output times
    const std::size_t n = states.times.size();
    const double v1 = (states.rows[n - 1][0][2] - states.rows[n - 2][0][2]) /
                      (states.times[n - 1] - states.times[n - 2]);
    const double omega = std::sqrt(kStiffness * kArea / kMass);
    const double zeta = damping * kArea / (2.0 * kMass * omega);
    const double root = std::sqrt(1.0 - zeta * zeta);
    const double e = zeta == 0.0 ? 1.0 : std::exp(-zeta / root * std::atan(root / zeta));
    EXPECT_NEAR(v1 / v0, e, 1e-3) << v1;
  }
}
