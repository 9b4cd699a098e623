// Runs the solver program with the Newton solvers: a slider-crank placed by its kinematic
// solution, a mass on a spring at its static equilibrium, both against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::TempDir;

const int kSuccess = 2;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string text(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

std::string body(const std::string& id, double x, double y, double z, double mass) {
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" + id + "\n\tBodyID = " + id +
         "\n\tInitialVelocityVector = 0, 0, 0\n\tInitialOmegaVector = 0, 0, 0\n\tMass = " +
         text(mass) + "\n\tLocationCenterMass = " + text(x) + ", " + text(y) + ", " + text(z) +
         "\n\tInertia = 0.01, 0.02, 0.03\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

std::string point(double x, double y) { return text(x) + ", " + text(y) + ", 0"; }

struct ModelRun {
  TempDir dir;
  int exitCode = -1;
  explicit ModelRun(const std::string& tvs) {
    const std::string path = dir.write("model.tvs", tvs);
    exitCode = tvtest::runSolverProgram(TALVERO_PROGRAM, path, dir.file("console.txt"));
  }
  std::string console() const { return TempDir::read(dir.file("console.txt")); }
  std::string status() const { return TempDir::read(dir.file("model.status")); }
  tvtest::ResultFile states(std::size_t bodies) const {
    return tvtest::readResultFile(dir.file("model.srf"), bodies);
  }
};

std::string model(const std::string& elements, const std::string& solver) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Simulation Dynamic\n\t SimulationTimeEnd = 1\n\t OutputTimeStepSize = 0.1\n"
         "\t WriteStateResultFile = yes\nEndSimulation\n" +
         solver;
}

const double kR = 0.3, kL = 1.0;

double sliderX(double phi) {
  return kR * std::cos(phi) + std::sqrt(kL * kL - kR * kR * std::sin(phi) * std::sin(phi));
}

// crank (body 1) of radius R about z at the origin, rod (2) of length L, slider (3) on the x
// axis; the crank stands at phi0. Bodies keep the axes of the global frame.
std::string sliderCrank(double phi0) {
  const double c = std::cos(phi0), s = std::sin(phi0), x0 = sliderX(phi0);
  return body("1", 0.5 * kR * c, 0.5 * kR * s, 0.0, 1.0) +
         body("2", 0.5 * (kR * c + x0), 0.5 * kR * s, 0.0, 2.0) + body("3", x0, 0.0, 0.0, 0.5) +
         tvtest::genericLock("bearing", "1, 0", point(0.0, 0.0), {"dx", "dy", "dz", "ax", "ay"}) +
         tvtest::genericLock("crankPin", "2, 1", point(kR * c, kR * s),
                             {"dx", "dy", "dz", "ax", "ay"}) +
         tvtest::genericLock("guide", "3, 0", point(x0, 0.0), {"dy", "dz", "ax", "ay", "az"}) +
         tvtest::genericLock("wristPin", "2, 3", point(x0, 0.0), {"dx", "dy"});
}

std::string motion(const std::string& measure, const std::string& bodies, double target,
                   const std::string& runIn) {
  return "Constraint TimeMotion\n\tConstraintID = drive\n\tBodyIDs = " + bodies +
         "\n\tPointOfApplication_Body1 = 0, 0, 0\n\tMeasure = " + measure +
         "\n\tMotionExpression = " + text(target) + "\n" + runIn + "EndConstraint\n";
}

std::string crankAngleMotion(double target, const std::string& runIn) {
  return "Measure Rotational\n\tMeasureID = crankAngle\n\tMeasureName = crankAngle\n"
         "\tBodyIDs = 1, 0\n\tMeasureMode = disp\n\tMeasureCoordinate = Angle\n"
         "\tMeasureLocation_Body1 = 0, 0, 0\n\tMeasureLocation_Body2 = 0, 0, 0\n"
         "\tMeasureVec = 1, 0, 0\n\tMeasurePlaneVec1 = 1, 0, 0\n\tMeasurePlaneVec2 = 0, 1, 0\n"
         "\tIsStateMeasure = yes\nEndMeasure\n" +
         motion("crankAngle", "1, 0", target, runIn);
}

std::string sliderXMotion(double x0, double target, const std::string& runIn) {
  return "Measure Translational\n\tMeasureID = sliderX\n\tMeasureName = sliderX\n"
         "\tBodyIDs = 3, 0\n\tMeasureMode = disp\n\tMeasureCoordinate = X\n"
         "\tMeasureLocation_Body1 = " +
         point(x0, 0.0) + "\n\tMeasureLocation_Body2 = 0, 0, 0\nEndMeasure\n" +
         motion("sliderX", "3, 0", target, runIn);
}

const char* kKinematic =
    "Solver Newton\n\t EpsForNormOfPhysicalAndConstraintDOFs = 1e-12\n"
    "\t ScaleNormQDelta = 1\n\t ScaleNormC = 1\nEndSolver\n";

}  // namespace

// The kinematic solution follows a motion on the crank's angle or on the slider's x: the
// crank ends at 0.8 rad and the slider at R cos(phi) + sqrt(L^2 - R^2 sin^2(phi)).
TEST(KinematicSolver, SliderCrankFollowsAMotionOnAMeasure) {
  const double phi = 0.8;
  struct Case {
    const char* what;
    double phi0;
    std::string motion;
  };
  const Case cases[] = {
      {"crank angle from 0", 0.0, crankAngleMotion(phi, "\tActivationPeriod = 0\n")},
      {"slider x from 0.4 rad", 0.4,
       sliderXMotion(sliderX(0.4), sliderX(phi), "\tActivationPeriod = 0\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelRun run(model(sliderCrank(c.phi0) + c.motion, kKinematic));
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const tvtest::ResultFile states = run.states(3);
    ASSERT_EQ(states.times.size(), 2u);
    const std::vector<std::vector<double>>& last = states.rows.back();
    // the crank's turn from the start out of its rotation matrix (A00, A10)
    EXPECT_NEAR(c.phi0 + std::atan2(last[0][4], last[0][3]), phi, 1e-8);
    EXPECT_NEAR(last[2][0], sliderX(phi), 1e-8);
    EXPECT_NEAR(last[2][1], 0.0, 1e-12);
    EXPECT_NEAR(last[1][0], 0.5 * (kR * std::cos(phi) + sliderX(phi)), 1e-8);
  }
}

// At time 0, where the kinematic solver works, a run-in prescribes the measure's start value:
// a motion whose expression differs there is refused, one whose expression is the start value
// is not.
TEST(KinematicSolver, MotionInItsRunInIsRefused) {
  const std::string refusal =
      "ERROR in SOL_KinematicSolver_Newton: The time motion <drive> is in its run-in at time 0, "
      "where it prescribes the start value of its measure instead of its MotionExpression!";
  {
    const ModelRun run(model(sliderCrank(0.0) + crankAngleMotion(0.8, ""), kKinematic));
    EXPECT_NE(run.exitCode, kSuccess) << run.console();
    EXPECT_TRUE(contains(run.status(), refusal)) << run.status();
  }
  const ModelRun run(
      model(sliderCrank(0.0) + crankAngleMotion(0.0, "\tActivationPeriod = 0.5\n"), kKinematic));
  ASSERT_EQ(run.exitCode, kSuccess) << run.console();
  EXPECT_FALSE(contains(run.status(), refusal)) << run.status();
  EXPECT_NEAR(run.states(3).rows.back()[2][0], kR + kL, 1e-12);
}

// 2 kg on a vertical spring of 1000 N/m at its free length: full gravity stretches it by
// m g / k. Under a gravity run-in the static search sees the pseudo-time's share of the weight,
// and says so.
TEST(StaticSolver, SpringUnderGravityAndItsRunIn) {
  const double m = 2.0, k = 1000.0, g = 9.81, dt = 0.1;
  const std::string spring =
      body("1", 0.0, 0.0, -1.0, m) +
      tvtest::genericLock("slide", "1, 0", "0, 0, -1", {"dx", "dy", "ax", "ay", "az"}) +
      "Measure Translational\n\tMeasureID = height\n\tMeasureName = height\n\tBodyIDs = 1, 0\n"
      "\tMeasureMode = disp\n\tMeasureCoordinate = Z\n\tMeasureLocation_Body1 = 0, 0, -1\n"
      "\tMeasureLocation_Body2 = 0, 0, 0\nEndMeasure\n"
      "Force GenericForce\n\tForceID = spring\n\tBodyIDs = 1, 0\n"
      "\tForceExpression = -1000 * (meaval[height] + 1)\n"
      "\tPointOfApplication_Body1 = 0, 0, -1\n\tPointOfApplication_Body2 = 0, 0, 0\n"
      "\tForceDirectionType = SpaceFixed\n\tForceDirection = 0, 0, 1\nEndForce\n";
  const char* solver = "Solver NEWTON\nEndSolver\n";
  struct Case {
    const char* what;
    std::string gravityKeys;
    double share;
  };
  const double pi = std::acos(-1.0);
  const double share = 0.5 - 0.5 * std::cos(pi * dt / 1.0);
  const Case cases[] = {{"full gravity", "", 1.0},
                        {"run-in of 1 s", "\tActivationTime = 1\n", share}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelRun run(model(spring +
                                 "Force Gravity\n\tForceID = gravity\n"
                                 "\tGravityAccVector = 0, 0, -9.81\n" +
                                 c.gravityKeys + "EndForce\n",
                             solver));
    ASSERT_EQ(run.exitCode, kSuccess) << run.console();
    const tvtest::ResultFile states = run.states(1);
    ASSERT_EQ(states.times.size(), 2u);
    EXPECT_NEAR(states.rows.back()[0][2], -1.0 - c.share * m * g / k, 1e-9);
    const bool warned = contains(run.status(),
                                 "WARNING: The static equilibrium at the pseudo-time <0.1> holds "
                                 "the load of force <gravity> scaled by its run-in to <0.0244717> "
                                 "of its full value!");
    EXPECT_EQ(warned, c.share < 1.0) << run.status();
  }
}
