// Runs the solver program on jointed models under gravity and checks the result files against
// closed forms.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

// Rows of a result file after its 18 header lines: times and, per time, one row per element.
struct ResultFile {
  std::vector<double> times;
  std::vector<std::vector<std::vector<double>>> rows;
};

ResultFile readResultFile(const std::string& path, std::size_t numElements) {
  ResultFile file;
  std::istringstream stream(TempDir::read(path));
  std::string line;
  for (int i = 0; i < 18 && std::getline(stream, line); ++i) {
  }
  while (std::getline(stream, line)) {
    const std::vector<double> time = numbersOf(line);
    if (time.size() != 1) break;
    file.times.push_back(time[0]);
    file.rows.emplace_back();
    for (std::size_t i = 0; i < numElements && std::getline(stream, line); ++i)
      file.rows.back().push_back(numbersOf(line));
  }
  return file;
}

std::string body(const std::string& position, double mass, const std::string& inertia) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Body Rigid_EulerParameter_PAI\n"
          "\tBodyName = Bob\n"
          "\tBodyID = 1\n"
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

// K(k) = pi / (2 agm(1, sqrt(1 - k^2)))
double completeEllipticK(double k) {
  double a = 1.0;
  double b = std::sqrt(1.0 - k * k);
  for (int i = 0; i < 30 && std::fabs(a - b) > 1e-16 * a; ++i) {
    const double mean = 0.5 * (a + b);
    b = std::sqrt(a * b);
    a = mean;
  }
  return kPi / (2.0 * a);
}

// The time where x changes sign between rows k - 1 and k, by linear interpolation.
double crossingTime(const ResultFile& states, std::size_t k) {
  const double x0 = states.rows[k - 1][0][0];
  const double x1 = states.rows[k][0][0];
  return states.times[k - 1] + (states.times[k] - states.times[k - 1]) * x0 / (x0 - x1);
}

TEST(JointedModels, PendulumPeriodAtNinetyDegreesMatchesEllipticIntegral) {
  // Bob of length L released from rest, horizontal, on a revolute about y at the origin.
  const double L = 1.0, m = 1.5, Jy = 0.02;
  TempDir dir;
  const std::string tvs = model(
      body("1,0,0", m, "0.02,0.02,0.02") +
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
  const ResultFile states = readResultFile(dir.file("pendulum.srf"), 1);
  ASSERT_GT(states.times.size(), 1000u);

  std::vector<double> crossings;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    const std::vector<double>& s = states.rows[k][0];
    ASSERT_EQ(s.size(), 12u);
    const double distance = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    EXPECT_NEAR(distance, L, 1e-8) << "t = " << states.times[k];
    if (k > 0 && (states.rows[k - 1][0][0] > 0.0) != (s[0] > 0.0))
      crossings.push_back(crossingTime(states, k));
  }
  // x passes zero at T/4 and 3T/4
  ASSERT_EQ(crossings.size(), 2u);
  const double period = 2.0 * (crossings[1] - crossings[0]);

  // compound pendulum: T = 4 sqrt(Jp / (m g L)) K(sin(theta0 / 2)), Jp = Jy + m L^2
  const double Jp = Jy + m * L * L;
  const double exact = 4.0 * std::sqrt(Jp / (m * kG * L)) * completeEllipticK(std::sin(kPi / 4.0));
  EXPECT_NEAR(period / exact, 1.0, 1e-4) << "period " << period << ", exact " << exact;
  EXPECT_NEAR(crossings[0] / (0.25 * exact), 1.0, 1e-4);
  std::printf("pendulum period %.9f, exact %.9f\n", period, exact);
}

TEST(JointedModels, HangingBodyMultiplierIsItsWeight) {
  const double m = 2.0;
  TempDir dir;
  const std::string tvs =
      model(body("0,0,0", m, "0.1,0.2,0.3") +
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
  ASSERT_GT(multipliers.times.size(), 5u);
  for (std::size_t k = 1; k < multipliers.times.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "t = " << multipliers.times[k]);
    const std::vector<std::vector<double>>& rows = multipliers.rows[k];
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<double>& row : rows) ASSERT_EQ(row.size(), 1u);
    EXPECT_NEAR(rows[0][0], 0.0, 1e-9);
    EXPECT_NEAR(rows[1][0], 0.0, 1e-9);
    EXPECT_NEAR(rows[2][0], -m * kG, 1e-9);
  }
  std::printf("hanging multiplier %.12f\n", multipliers.rows.back()[2][0]);
}

}  // namespace
