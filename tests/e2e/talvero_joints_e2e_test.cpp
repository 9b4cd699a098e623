// Runs the solver program on jointed models under gravity and checks the result files against
// closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::readResultFile;
using tvtest::ResultFile;
using tvtest::TempDir;
// The calls below pass an id, the body pair, the location and the list of fixed directions, where
// each direction adds one constraint row.
const auto lock = tvtest::genericLock;

// Success is 2, not 0, so a run must be compared with these constants and never tested as a plain
// zero or nonzero code.
const int kSuccess = 2;
const int kRunFailed = 4;
const double kPi = 3.14159265358979323846;
// Has to agree with the 9.81 written as text in the GravityAccVector of model(); the closed forms
// use this constant while the solver reads the text.
const double kG = 9.81;

// The program's output lands in consoleFile, which the tests read back either to explain a wrong
// return code or to check the messages themselves.
int runTalvero(const std::string& input, const std::string& consoleFile) {
  return tvtest::runSolverProgram(TALVERO_PROGRAM, input, consoleFile);
}

// Every body starts at rest with the identity orientation, so a test sets up its start through
// position alone. The default id "1" matches the body pair "1, 0" that motion() and measure()
// write.
std::string body(const std::string& position, double mass, const std::string& inertia,
                 const std::string& id = "1") {
  std::ostringstream text;
  // The classic locale keeps the decimal point: under a global locale with a decimal comma, a mass
  // of 0.5 would come out as 0,5. Only mass is formatted as a number, with the stream's default
  // six significant digits; position and inertia pass through as given.
  text.imbue(std::locale::classic());
  text << "Body Rigid_EulerParameter_PAI\n"
          "\tBodyName = Body"
       << id
       << "\n"
          "\tBodyID = "
       << id
       << "\n"
          "\tInitialVelocityVector = 0,0,0\n"
          "\tInitialOmegaVector = 0,0,0\n"
          "\tMass = "
       << mass
       << "\n"
          "\tLocationCenterMass = "
       << position
       << "\n"
          "\tInertia = "
       << inertia
       << "\n"
          "\tOrientationPAI = 1,0,0,0,1,0,0,0,1\n"
          "EndBody\n";
  return text.str();
}

// The arguments are pasted in unchanged. Elements must be whole blocks ending in a newline, and
// simulationKeys goes inside the Simulation block, so each key in it needs its own newline or it
// would run into EndSimulation.
std::string model(const std::string& elements, const std::string& endTime,
                  const std::string& outputStep, const std::string& simulationKeys) {
  return "Header talveroHeader\n"
         "% hand-written model\n"
         "EndHeader\n" +
         elements +
         "Force Gravity\n"
         "\tForceID = gravity\n"
         "\tGravityAccVector = 0, 0, -9.81\n"
         "EndForce\n"
         "Simulation Dynamic\n"
         "\t SimulationTimeEnd = " +
         endTime +
         "\n"
         "\t OutputTimeStepSize = " +
         outputStep +
         "\n"
         "\t WriteStateResultFile = yes\n" +
         simulationKeys +
         "EndSimulation\n"
         "Solver HHT\n"
         "\t Alpha = -0.1\n"
         "\t MaxNumberOfInnerIterations = 10, 4\n"
         "\t GlobalErrorTolerance = 1e-10\n"
         "\t SolverMaxTimeStep = 1e-3\n"
         "\t ModifyNewmark = yes\n"
         "EndSolver\n";
}

// The measure argument is the id of a block written by measure(), which the callers place earlier
// in the model. extraKeys lands just before EndConstraint and, like simulationKeys, must end in a
// newline unless it is empty.
std::string motion(const std::string& id, const std::string& measure, const std::string& expression,
                   const std::string& extraKeys) {
  return "Constraint TimeMotion\n\tConstraintID = " + id +
         "\n\tBodyIDs = 1, 0\n\tPointOfApplication_Body1 = 0, 0, 0\n\tMeasure = " + measure +
         "\n\tMotionExpression = " + expression + "\n" + extraKeys + "EndConstraint\n";
}

// The id serves as both MeasureID and MeasureName. The axis and the two plane vectors are always
// written, so the same block serves the translational X measure and the rotational Angle measure.
std::string measure(const std::string& id, const std::string& subName,
                    const std::string& coordinate) {
  return "Measure " + subName + "\n\tMeasureID = " + id + "\n\tMeasureName = " + id +
         "\n\tBodyIDs = 1, 0\n\tMeasureMode = disp\n\tMeasureCoordinate = " + coordinate +
         "\n\tMeasureLocation_Body1 = 0, 0, 0\n\tMeasureLocation_Body2 = 0, 0, 0\n"
         "\tMeasureVec = 1, 0, 0\n\tMeasurePlaneVec1 = 1, 0, 0\n\tMeasurePlaneVec2 = 0, 1, 0\n"
         "\tIsStateMeasure = yes\nEndMeasure\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// K(k) = pi / (2 agm(1, sqrt(1 - k^2)))
double completeEllipticK(double k) {
  double a = 1.0;
  // Needs k below 1 in size. At k = 1 this is zero and the mean only halves a, so the result would
  // depend on the iteration cap.
  double b = std::sqrt(1.0 - k * k);
  // For k = 0.70711 the pair goes from (1, 0.70711) to (0.85355, 0.84090) and then to about
  // 0.84721, giving K = 1.85407. The tolerance is below double rounding, so the cap ends the loop
  // if a and b settle one last digit apart.
  for (int i = 0; i < 30 && std::fabs(a - b) > 1e-16 * a; ++i) {
    // The mean is held aside because the geometric mean on the next line still needs the old a.
    const double mean = 0.5 * (a + b);
    b = std::sqrt(a * b);
    a = mean;
  }
  return kPi / (2.0 * a);
}

// The time where x changes sign between rows k - 1 and k, by linear interpolation.
double crossingTime(const ResultFile& states, std::size_t k) {
  // Needs k of at least 1 and a sign change between the rows, which also keeps x0 - x1 away from
  // zero. With x0 = 0.002, x1 = -0.003 and a step of 0.001 s, the crossing lies 0.0004 s after the
  // earlier row.
  const double x0 = states.rows[k - 1][0][0];
  const double x1 = states.rows[k][0][0];
  return states.times[k - 1] + (states.times[k] - states.times[k - 1]) * x0 / (x0 - x1);
}

TEST(JointedModels, PendulumPeriodAtNinetyDegreesMatchesEllipticIntegral) {
  // Bob of length L released from rest, horizontal, on a revolute about y at the origin.
  const double L = 1.0, m = 1.5, Jy = 0.02;
  TempDir dir;
  const std::string tvs = model(body("1,0,0", m, "0.02,0.02,0.02") +
                                    "Constraint Generic\n"
                                    "\tConstraintID = revolute\n"
                                    "\tBodyIDs = 1, 0\n"
                                    "\tLocation = 0, 0, 0\n"
                                    "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n"
                                    "\taxFixed = yes\n\tazFixed = yes\n"
                                    "EndConstraint\n",
                                "1.9", "1e-3", "");
  const std::string path = dir.write("pendulum.tvs", tvs);
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  // The solver's result file is looked up beside the model, under the model's base name with
  // another extension.
  const ResultFile states = readResultFile(dir.file("pendulum.srf"), 1);
  ASSERT_GT(states.times.size(), 1000u);

  std::vector<double> crossings;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const std::vector<double>& s = states.rows[k][0];
    ASSERT_EQ(s.size(), 12u);
    const double distance = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // The revolute holds the origin, so the centre of mass must stay on a circle of radius L; a
    // drifting joint shows here even when the period is right.
    EXPECT_NEAR(distance, L, 1e-8) << "t = " << states.times[k];
    // Zero counts as the negative side, so a row that lands exactly on x = 0 yields one crossing
    // and not two.
    if (k > 0 && (states.rows[k - 1][0][0] > 0.0) != (s[0] > 0.0))
      crossings.push_back(crossingTime(states, k));
  }
  // x passes zero at T/4 and 3T/4
  ASSERT_EQ(crossings.size(), 2u);
  const double period = 2.0 * (crossings[1] - crossings[0]);

  // compound pendulum: T = 4 sqrt(Jp / (m g L)) K(sin(theta0 / 2)), Jp = Jy + m L^2
  const double Jp = Jy + m * L * L;
  // With Jp = 1.52 this is about 2.3836 s, which puts the crossings near 0.596 s and 1.788 s. The
  // end time of 1.9 s therefore takes in exactly two; changing mass, length or inertia means
  // checking it again.
  const double exact = 4.0 * std::sqrt(Jp / (m * kG * L)) * completeEllipticK(std::sin(kPi / 4.0));
  EXPECT_NEAR(period / exact, 1.0, 1e-4) << "period " << period << ", exact " << exact;
  // The period comes from a difference of times and would not notice a shifted start; the first
  // crossing does.
  EXPECT_NEAR(crossings[0] / (0.25 * exact), 1.0, 1e-4);
  std::printf("pendulum period %.9f, exact %.9f\n", period, exact);
}

TEST(JointedModels, HangingBodyMultiplierIsItsWeight) {
  const double m = 2.0;
  TempDir dir;
  // The lock sits at the centre of mass, so gravity has no lever arm and the free rotations stay
  // at rest.
  const std::string tvs = model(body("0,0,0", m, "0.1,0.2,0.3") +
                                    "Constraint Generic\n"
                                    "\tConstraintID = hang\n"
                                    "\tBodyIDs = 1, 0\n"
                                    "\tLocation = 0, 0, 0\n"
                                    "\tdxFixed = yes\n\tdyFixed = yes\n\tdzFixed = yes\n"
                                    "EndConstraint\n",
                                "0.1", "0.01", "\t WriteExtConstraintLagrangeResultFile = yes\n");
  const std::string path = dir.write("hanging.tvs", tvs);
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  // one row per lock: x, y, z
  const ResultFile multipliers = readResultFile(dir.file("hanging.lrf"), 3);
  // Keeps the loop below from passing on a nearly empty file.
  ASSERT_GT(multipliers.times.size(), 5u);
  for (std::size_t k = 1; k < multipliers.times.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "t = " << multipliers.times[k]);
    const std::vector<std::vector<double>>& rows = multipliers.rows[k];
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<double>& row : rows) ASSERT_EQ(row.size(), 1u);
    EXPECT_NEAR(rows[0][0], 0.0, 1e-9);
    EXPECT_NEAR(rows[1][0], 0.0, 1e-9);
    // The expected value is -19.62, negative like the gravity component itself.
    EXPECT_NEAR(rows[2][0], -m * kG, 1e-9);
  }
  std::printf("hanging multiplier %.12f\n", multipliers.rows.back()[2][0]);
}

TEST(JointedModels, SliderCrankFollowsTheClosedFormSliderPosition) {
  // crank (1) of radius r turned at omega about z at the origin, rod (2) of length l, slider (3)
  // on x; the rod meets the slider in a pin that holds x and y only, so no row is redundant
  const double r = 0.3, l = 1.0, omega = 2.0 * kPi;
  TempDir dir;
  // Three bodies have 18 degrees of freedom, and the joints and the drive take 5 + 1 + 5 + 5 + 2 =
  // 18, so the motion is fully prescribed and masses do not affect the slider path. One more fixed
  // direction would overconstrain the model. The start is the stretched position: crank pin at
  // 0.3, slider at 0.3 + 1.0 = 1.3. The drive repeats omega as text, so both must change together.
  const std::string tvs = model(
      body("0.15,0,0", 1.0, "0.01,0.01,0.01", "1") + body("0.8,0,0", 2.0, "0.01,0.2,0.2", "2") +
          body("1.3,0,0", 0.5, "0.01,0.01,0.01", "3") +
          measure("crankAngle", "Rotational", "Angle") +
          lock("crankBearing", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
          motion("drive", "crankAngle", "6.283185307179586 * simtime[]", "") +
          lock("crankPin", "2, 1", "0.3, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
          lock("guide", "3, 0", "1.3, 0, 0", {"dy", "dz", "ax", "ay", "az"}) +
          lock("wristPin", "2, 3", "1.3, 0, 0", {"dx", "dy"}),
      "1.2", "0.01", "");
  const std::string path = dir.write("slidercrank.tvs", tvs);
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const ResultFile states = readResultFile(dir.file("slidercrank.srf"), 3);
  ASSERT_GT(states.times.size(), 100u);

  double largestError = 0.0;
  std::size_t checked = 0;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const double t = states.times[k];
    const std::vector<double>& slider = states.rows[k][2];
    ASSERT_GE(slider.size(), 3u);
    // The guide must hold during the run-in as well, so these two checks come before the skip.
    EXPECT_NEAR(slider[1], 0.0, 1e-9) << "t = " << t;
    EXPECT_NEAR(slider[2], 0.0, 1e-9) << "t = " << t;
    // past the default run-in of 0.1 s the crank angle is omega t
    if (t < 0.1 + 1e-12) continue;
    const double angle = omega * t;
    const double s = std::sin(angle);
    // The crank pin's x plus the rod's projection on x. At t = 0.25 the crank stands at 90 degrees
    // and the slider at sqrt(1 - 0.09) = 0.95394.
    const double exact = r * std::cos(angle) + std::sqrt(l * l - r * r * s * s);
    EXPECT_NEAR(slider[0], exact, 1e-6) << "t = " << t;
    largestError = std::max(largestError, std::fabs(slider[0] - exact));
    ++checked;
  }
  // Rows from 0.11 to 1.2 s give about 110 comparisons; a run that skipped most of them would fail
  // here.
  EXPECT_GT(checked, 100u);
  std::printf("slider-crank: largest slider position error %.3e\n", largestError);
}

// Initial states that cannot be made consistent stop the run before the first step.
TEST(JointedModels, InconsistentStartsAreRefusedWithTheirTexts) {
  struct Case {
    const char* what;
    std::string elements;
    std::vector<std::string> texts;
  };
  const std::string bob = body("0,0,0", 1.0, "0.1,0.1,0.1");
  // The first case puts 7 rows on a body with 6 degrees of freedom. In the second, the body stands
  // at x = 0 while the motion asks for 0.5, which is the norm reported; ActivationPeriod = 0 makes
  // the motion apply from the start. The expected texts must match the program's output letter by
  // letter, spelling included.
  const Case cases[] = {
      {"more constraint rows than degrees of freedom",
       bob + lock("clamp", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay", "az"}) +
           lock("again", "1, 0", "0, 0, 0", {"dx"}),
       {"Checking if the system is overconstrained ...\n", "ERROR: System is overconstrainted"}},
      {"a motion that asks for another position at the start",
       bob + measure("x", "Translational", "X") +
           motion("push", "x", "0.5 + simtime[]", "\tActivationPeriod = 0\n"),
       {"Correct: The system is not overconstrained!\n",
        "Constraint equation C(q) is not fullfilled.\n"
        "WARNING: The norm of the constraint vector at velocity level for the external "
        "constraint is not zero with constraint index: \n"
        "0 since the norm = 0.5\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.write("start.tvs", model(c.elements, "0.1", "0.01", ""));
    // A wrong return code does not end the case, so the console checks below still run and show
    // what the program printed.
    EXPECT_EQ(runTalvero(path, dir.file("console.txt")), kRunFailed);
    const std::string console = TempDir::read(dir.file("console.txt"));
    for (const std::string& text : c.texts)
      EXPECT_NE(console.find(text), std::string::npos) << text << "\n--- console:\n" << console;
    EXPECT_NE(console.find("ERROR: Failed to compute initial conditions.\n"), std::string::npos);
    EXPECT_NE(console.find("Computation will be terminated!\n"), std::string::npos);
    EXPECT_EQ(console.find("Simulation finished successfully"), std::string::npos);
  }
}

TEST(JointedModels, StartVelocitiesAreProjectedOntoAMotion) {
  // x = t from the start, with the body at rest: one projection makes xdot = 1
  TempDir dir;
  // The motion asks for x = 0 at t = 0, where the body already is, so only the velocity is
  // inconsistent. That is why this start is corrected while the 0.5 offset above is refused.
  const std::string tvs =
      model(body("0,0,0", 1.0, "0.1,0.1,0.1") + measure("x", "Translational", "X") +
                motion("push", "x", "simtime[]", "\tActivationPeriod = 0\n"),
            "0.5", "0.05", "");
  const std::string path = dir.write("projected.tvs", tvs);
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const std::string console = TempDir::read(dir.file("console.txt"));
  EXPECT_EQ(occurrences(console, " + INFO: do velocity projection iteration\n"), 1u) << console;
  EXPECT_NE(console.find("First time derivative of constraint equations is fulfilled!"),
            std::string::npos);
  const ResultFile states = readResultFile(dir.file("projected.srf"), 1);
  ASSERT_GT(states.times.size(), 5u);
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const double t = states.times[k];
    // x is imposed by the constraint and held tightly; z is free fall from time integration, so it
    // gets the wider tolerance. At 0.5 s the body has fallen 1.22625.
    EXPECT_NEAR(states.rows[k][0][0], t, 1e-9) << "t = " << t;
    EXPECT_NEAR(states.rows[k][0][2], -0.5 * kG * t * t, 1e-6) << "t = " << t;
  }
}

}  // namespace
