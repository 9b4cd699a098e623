// Runs the solver program on models with rigid contacts between triangle-mesh surfaces and
// checks rest depths, force result rows and rebounds against the elastic-foundation law.
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "PCM_TestMeshes.h"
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

std::string body(const std::string& id, double z, double mass, double vz) {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" + id + "\n\tBodyID = " + id +
         "\n\tInitialVelocityVector = 0,0," + text(vz) +
         "\n\tInitialOmegaVector = 0,0,0\n\tMass = " + text(mass) +
         "\n\tLocationCenterMass = 0,0," + text(z) +
         "\n\tInertia = 0.05,0.05,0.05\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

// a 0.2 x 0.2 x 0.1 box of mass 10 with its bottom at height gap above a floor whose top is
// z = 0; the floor is fixed, the box held in x, y and about z, upright also about x and y;
// relative surface files
std::string boxOnFloor(double gap, double vz, double dampCompression, double dampExpansion,
                       bool gravity, bool upright = false) {
  std::vector<std::string> held = {"dx", "dy", "az"};
  if (upright) held.insert(held.end(), {"ax", "ay"});
  return body("1", gap + 0.05, kMass, vz) + body("2", -0.05, 100.0, 0.0) +
         tvtest::genericLock("floor", "2, 0", "0,0,-0.05", {"dx", "dy", "dz", "ax", "ay", "az"}) +
         tvtest::genericLock("guide", "1, 0", "0,0," + text(gap + 0.05), held) +
         (gravity
              ? "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
              : "") +
         "Force RigidContact\n\tForceID = touch\n\tBodyIDs = 1, 2\n"
         "\tPath2ContactSurface1 = box.obj\n\tPath2ContactSurface2 = floor.obj\n"
         "\tYoungsModulus1 = " +
         text(kYoung) + "\n\tYoungsModulus2 = " + text(kYoung) +
         "\n\tPoissonsRatio1 = 0\n\tPoissonsRatio2 = 0\n\tLayerThickness1 = " + text(kLayer) +
         "\n\tLayerThickness2 = " + text(kLayer) +
         "\n\tIsNumericJacobiRequired = yes\n\tTask = -2\n\tMaxPenetration = 0.01\n"
         "\tDampingCompression = " +
         text(dampCompression) + "\n\tDampingExpansion = " + text(dampExpansion) +
         "\n\tModeOfDampingTransition = 0\n\tDepthOfDampingTransition = 0\n"
         "\tSlidingFrictionCoeff = 0\n\tFrictionRegularizationVelocity = 0.01\n"
         "\tPositionContactGraphics1 = 0,0," +
         text(gap) + "\nEndForce\n";
}

std::string model(const std::string& elements, const std::string& endTime,
                  const std::string& outputStep, const std::string& solver) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Simulation Dynamic\n\tSimulationTimeEnd = " + endTime +
         "\n\tOutputTimeStepSize = " + outputStep +
         "\n\tWriteStateResultFile = yes\n\tWriteVelocityResultFile = yes\n\tWriteForceResultFile "
         "= yes\nEndSimulation\n" +
         solver;
}

const char* kStatic = "Solver NEWTON\nEndSolver\n";
const char* kHHT =
    "Solver HHT\n\tAlpha = -0.05\n\tMaxNumberOfInnerIterations = 10, 4\n"
    "\tGlobalErrorTolerance = 1e-10\n\tSolverMaxTimeStep = 1e-4\n\tModifyNewmark = yes\n"
    "EndSolver\n";

struct ContactRun {
  explicit ContactRun(const std::string& tvs, const std::string& ballObj = std::string()) {
    // the box's surface in its own frame, moved up by its surface pose; the floor's top at 0
    dir.write("box.obj", pcmtest::boxObj(-0.1, 0.1, -0.1, 0.1, 0.0, 0.1));
    dir.write("floor.obj", pcmtest::boxObj(-1.0, 1.0, -1.0, 1.0, -0.1, 0.0));
    if (!ballObj.empty()) dir.write("ball.obj", ballObj);
    const std::string path = dir.write("model.tvs", tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  ResultFile states() const { return tvtest::readResultFile(dir.file("model.srf"), 2); }
  ResultFile velocities() const { return tvtest::readResultFile(dir.file("model.vrf"), 2); }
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
    // the box's two bottom elements lie on a diagonal and give no stiffness against a tilt about
    // it, which leaves the static problem singular unless the box is held upright
    const bool upright = c.solver == kStatic;
    ContactRun run(
        model(boxOnFloor(c.gap, 0.0, 2e5, 2e5, true, upright), c.endTime, c.outputStep, c.solver));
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
    const double expected[24] = {0, 0, -0.5 * depth, 0, 0, N,  0, 0, 0, 0, 0, 0,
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

namespace {

const double kBallRadius = 0.05, kBallMass = 1.0;

// a ball of radius 0.05 and mass 1 with its centre at the height z, falling at the speed vz, its
// surface a UV sphere mesh written about the origin, above the floor of the box models; held in
// x, y and about z
std::string ballOnFloor(double z, double vz, double dampCompression) {
  return body("1", z, kBallMass, vz) + body("2", -0.05, 100.0, 0.0) +
         tvtest::genericLock("floor", "2, 0", "0,0,-0.05", {"dx", "dy", "dz", "ax", "ay", "az"}) +
         tvtest::genericLock("guide", "1, 0", "0,0," + text(z), {"dx", "dy", "az"}) +
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
         "Force RigidContact\n\tForceID = bounce\n\tBodyIDs = 1, 2\n"
         "\tPath2ContactSurface1 = ball.obj\n\tPath2ContactSurface2 = floor.obj\n"
         "\tYoungsModulus1 = " +
         text(kYoung) + "\n\tYoungsModulus2 = " + text(kYoung) +
         "\n\tPoissonsRatio1 = 0\n\tPoissonsRatio2 = 0\n\tLayerThickness1 = " + text(kLayer) +
         "\n\tLayerThickness2 = " + text(kLayer) +
         "\n\tIsNumericJacobiRequired = yes\n\tTask = -2\n\tMaxPenetration = 0.02\n"
         "\tDampingCompression = " +
         text(dampCompression) +
         "\n\tDampingExpansion = 0\n\tModeOfDampingTransition = 0\n\tDepthOfDampingTransition = 0\n"
         "\tSlidingFrictionCoeff = 0\n\tFrictionRegularizationVelocity = 0.01\n"
         "\tPositionContactGraphics1 = 0,0," +
         text(z) + "\nEndForce\n";
}

// Restitution of a sphere on a plane under the law, the sphere's faces along its normals:
// a face at the polar angle theta, at the depth d = R - h of the centre, is pressed
// R - h / cos(theta) deep along its normal at the approach speed v cos(theta); over the
// sphere the upward sums are
//   N = pi k R d^2 + (2/3) pi R^2 c (1 - (1 - d/R)^3) v,
// damped while approaching only. The impact from rest at the height h0 under gravity,
// m d'' = m g - N, integrated by fourth-order Runge-Kutta steps of 1e-6 s to the end of
// contact, gives the speed ratio.
double sphereRestitution(double c, double h0) {
  const double v0 = std::sqrt(2.0 * kG * h0), R = kBallRadius;
  auto acceleration = [&](double d, double v) {
    double N = M_PI * kStiffness * R * d * d;
    if (v > 0) N += 2.0 / 3.0 * M_PI * R * R * c * (1.0 - std::pow(1.0 - d / R, 3)) * v;
    return kG - N / kBallMass;
  };
  double d = 0.0, v = v0;
  const double dt = 1e-6;
  for (;;) {
    const double a1 = acceleration(d, v);
    const double d2 = d + 0.5 * dt * v, v2 = v + 0.5 * dt * a1, a2 = acceleration(d2, v2);
    const double d3 = d + 0.5 * dt * v2, v3 = v + 0.5 * dt * a2, a3 = acceleration(d3, v3);
    const double d4 = d + dt * v3, v4 = v + dt * a3, a4 = acceleration(d4, v4);
    const double dn = d + dt / 6.0 * (v + 2.0 * v2 + 2.0 * v3 + v4);
    const double vn = v + dt / 6.0 * (a1 + 2.0 * a2 + 2.0 * a3 + a4);
    if (dn < 0.0) return -(v + d / (d - dn) * (vn - v)) / v0;
    d = dn;
    v = vn;
  }
}

}  // namespace

// A ball dropped 1 cm onto the floor (started 0.5 mm above it at the speed of that drop)
// rebounds with the speed ratio of the law's sphere closed form; the rebound speed from the
// energy of the free flight at the last output time. The mesh's faces enter contact ring by
// ring, so its force follows the law's in steps: with 30 rings of 6 degrees, four in contact at
// the deepest point, the ratio is within 1e-3 of the law's (60 rings: 3e-4, 20 rings: 5e-3).
TEST(RigidContact, DroppedBallBouncesWithTheRestitutionOfTheDamping) {
  const double h0 = 0.01, start = 5e-4;
  const std::string ball = pcmtest::sphereObj(kBallRadius, 30, 60);
  for (double damping : {3e4, 1e5}) {
    SCOPED_TRACE(damping);
    ContactRun run(
        model(ballOnFloor(kBallRadius + start, -std::sqrt(2.0 * kG * (h0 - start)), damping),
              "0.03", "0.001", kHHT),
        ball);
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const ResultFile states = run.states(), velocities = run.velocities();
    ASSERT_EQ(states.times.size(), velocities.times.size());
    ASSERT_GE(states.times.size(), 2u);
    const double z = states.rows.back()[0][2], vz = velocities.rows.back()[0][2];
    // in flight again, rising
    ASSERT_GT(z, kBallRadius);
    ASSERT_GT(vz, 0.0);
    const double e = std::sqrt(vz * vz + 2.0 * kG * (z - kBallRadius)) / std::sqrt(2.0 * kG * h0);
    const double expected = sphereRestitution(damping, h0);
    EXPECT_NEAR(e, expected, 2e-3) << e << " " << expected;
  }
}

// A surface file that cannot be read refuses the model with the reader's reason in the status
// file, beside the element's own text.
TEST(RigidContact, UnreadableSurfacesGiveTheirReasonInTheStatusFile) {
  const struct {
    const char* what;
    std::string path, content, reason;
  } cases[] = {
      {"missing", "none.obj", "", "Cannot open file "},
      {"a line that does not read", "ball.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n",
       "Cannot read line 4 = 'f 1 2 x'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tvs = model(boxOnFloor(0.0, 0.0, 0.0, 0.0, true), "0.01", "0.01", kStatic);
    tvs.replace(tvs.find("box.obj"), 7, c.path);
    ContactRun run(tvs, c.content);
    EXPECT_EQ(run.exitCode, 3) << run.console();
    const std::string status = TempDir::read(run.dir.file("model.status"));
    EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    EXPECT_NE(status.find(c.path), std::string::npos) << status;
    EXPECT_NE(status.find("ERROR: definition of contact not possible!"), std::string::npos);
  }
}
