// Runs the solver program on driven and spinning mechanisms and checks the integrator's results
// against closed forms.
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

std::string body(const std::string& id, const std::string& position, double mass,
                 const std::string& inertia, const std::string& omega = "0,0,0",
                 const std::string& velocity = "0,0,0") {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Body Rigid_EulerParameter_PAI\n\tBodyName = Body" << id << "\n\tBodyID = " << id
       << "\n\tInitialVelocityVector = " << velocity << "\n\tInitialOmegaVector = " << omega
       << "\n\tMass = " << mass << "\n\tLocationCenterMass = " << position
       << "\n\tInertia = " << inertia << "\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
  return text.str();
}

std::string lock(const std::string& id, const std::string& bodies, const std::string& location,
                 const std::vector<std::string>& fixed) {
  std::string text = "Constraint Generic\n\tConstraintID = " + id + "\n\tBodyIDs = " + bodies +
                     "\n\tLocation = " + location + "\n";
  for (const std::string& key : fixed) text += "\t" + key + "Fixed = yes\n";
  return text + "EndConstraint\n";
}

// the angle of a body's measured vector in the global xy plane about a point, driven by
// rate * t after a run-in of runIn seconds (the default run-in for a negative runIn)
std::string angleDrive(const std::string& measureVec, double rate, double runIn,
                       const std::string& id = "1", const std::string& point = "0, 0, 0") {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Measure Rotational\n\tMeasureID = angle" << id << "\n\tMeasureName = angle" << id
       << "\n\tBodyIDs = " << id << ", 0\n\tMeasureMode = disp\n\tMeasureCoordinate = Angle\n"
       << "\tMeasureLocation_Body1 = " << point << "\n\tMeasureLocation_Body2 = " << point
       << "\n\tMeasureVec = " << measureVec
       << "\n\tMeasurePlaneVec1 = 1, 0, 0\n\tMeasurePlaneVec2 = 0, 1, 0\n"
          "\tIsStateMeasure = yes\nEndMeasure\n"
          "Constraint TimeMotion\n\tConstraintID = drive"
       << id << "\n\tBodyIDs = " << id << ", 0\n\tPointOfApplication_Body1 = " << point
       << "\n\tMeasure = angle" << id << "\n\tMotionExpression = " << rate << "*simtime[]\n";
  if (runIn >= 0.0) text << "\tActivationPeriod = " << runIn << "\n";
  text << "EndConstraint\n";
  return text.str();
}

// a model without gravity
std::string model(const std::string& elements, const std::string& endTime,
                  const std::string& outputStep, const std::string& solverKeys) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Simulation Dynamic\n\t SimulationTimeEnd = " + endTime +
         "\n\t OutputTimeStepSize = " + outputStep +
         "\n\t WriteStateResultFile = yes\n\t WriteVelocityResultFile = yes\n"
         "\t WriteAccelerationResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\t Alpha = -0.1\n" +
         solverKeys + "EndSolver\n";
}

// the drive's law from rest for f = rate t: a septic in t/T meeting f, f', f'' at T, then f
double drivenAngle(double rate, double T, double t) {
  if (t >= T) return rate * t;
  const double f = rate * T, f1 = rate;
  const double c5 = 21.0 * f - 6.0 * T * f1;
  const double c6 = -35.0 * f + 11.0 * f1 * T;
  const double c7 = 15.0 * f - 5.0 * T * f1;
  const double x = t / T;
  return c5 * std::pow(x, 5) + c6 * std::pow(x, 6) + c7 * std::pow(x, 7);
}

// theta at the given increasing times for theta'' = -k cos(theta), by Runge-Kutta at 1e-5 s
std::vector<double> angleOfCosineLaw(double k, double theta, double rate,
                                     const std::vector<double>& times) {
  std::vector<double> angles;
  double t = 0.0;
  const double dt = 1e-5;
  auto acceleration = [k](double angle) { return -k * std::cos(angle); };
  for (const double tOut : times) {
    while (t < tOut - 0.5 * dt) {
      const double h = std::min(dt, tOut - t);
      const double k1 = rate, l1 = acceleration(theta);
      const double k2 = rate + 0.5 * h * l1, l2 = acceleration(theta + 0.5 * h * k1);
      const double k3 = rate + 0.5 * h * l2, l3 = acceleration(theta + 0.5 * h * k2);
      const double k4 = rate + h * l3, l4 = acceleration(theta + h * k3);
      theta += h / 6.0 * (k1 + 2 * k2 + 2 * k3 + k4);
      rate += h / 6.0 * (l1 + 2 * l2 + 2 * l3 + l4);
      t += h;
    }
    angles.push_back(theta);
  }
  return angles;
}

// its second derivative
double drivenAngularAcceleration(double rate, double T, double t) {
  if (t >= T) return 0.0;
  const double f = rate * T, f1 = rate;
  const double c5 = 21.0 * f - 6.0 * T * f1;
  const double c6 = -35.0 * f + 11.0 * f1 * T;
  const double c7 = 15.0 * f - 5.0 * T * f1;
  const double x = t / T;
  return (20.0 * c5 * std::pow(x, 3) + 30.0 * c6 * std::pow(x, 4) + 42.0 * c7 * std::pow(x, 5)) /
         (T * T);
}

TEST(DrivenMechanisms, StartFromRestWithoutGravityAndFollowTheirDrive) {
  // a crank of radius 0.5 on a revolute about z and a slider-crank (crank 0.3, rod 1), both at
  // rest and driven by a smooth run-in to 6 rad/s
  const double rate = 6.0, runIn = 0.5;
  const std::string crank = body("1", "0.5,0,0", 1.0, "0.01,0.1,0.1") +
                            lock("bearing", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay"});
  const std::string sliderCrank =
      body("1", "0.15,0,0", 1.0, "0.01,0.01,0.01") + body("2", "0.8,0,0", 2.0, "0.01,0.2,0.2") +
      body("3", "1.3,0,0", 0.5, "0.01,0.01,0.01") +
      lock("bearing", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
      lock("crankPin", "2, 1", "0.3, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
      lock("guide", "3, 0", "1.3, 0, 0", {"dy", "dz", "ax", "ay", "az"}) +
      lock("wristPin", "2, 3", "1.3, 0, 0", {"dx", "dy"});
  const std::string refresh = "\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0\n";
  struct Case {
    const char* what;
    std::string elements;
    std::string measureVec;
    std::string solverKeys;
    bool slider;
  };
  const Case cases[] = {
      {"crank, full Newton", crank, "1, 0, 0", "\t MaxNumberOfInnerIterations = 10, 0\n", false},
      {"crank, measured vector of length 0.5, reuse", crank, "0.5, 0, 0",
       "\t MaxNumberOfInnerIterations = 10, 4\n", false},
      {"slider-crank, full Newton, refresh every step", sliderCrank, "1, 0, 0",
       "\t MaxNumberOfInnerIterations = 10, 0\n" + refresh, true},
      {"slider-crank, reuse, refresh every step", sliderCrank, "1, 0, 0",
       "\t MaxNumberOfInnerIterations = 10, 4\n" + refresh, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.write(
        "driven.tvs",
        model(c.elements + angleDrive(c.measureVec, rate, runIn), "0.7", "0.01",
              c.solverKeys + "\t GlobalErrorTolerance = 1e-6\n\t SolverMaxTimeStep = 1e-3\n"
                             "\t ModifyNewmark = yes\n"));
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile states = readResultFile(dir.file("driven.srf"), c.slider ? 3 : 1);
    ASSERT_GT(states.times.size(), 60u);
    double largestError = 0.0;
    for (std::size_t k = 0; k < states.times.size(); ++k) {
      const double t = states.times[k];
      const double angle = drivenAngle(rate, runIn, t);
      const std::vector<double>& s = states.rows[k][c.slider ? 2 : 0];
      ASSERT_GE(s.size(), 3u);
      double error = 0.0;
      if (c.slider) {
        const double r = 0.3, l = 1.0, sine = std::sin(angle);
        error = s[0] - (r * std::cos(angle) + std::sqrt(l * l - r * r * sine * sine));
      } else {
        error = std::hypot(s[0] - 0.5 * std::cos(angle), s[1] - 0.5 * std::sin(angle));
      }
      EXPECT_LT(std::fabs(error), 1e-8) << "t = " << t;
      largestError = std::max(largestError, std::fabs(error));
    }
    std::printf("%s: largest position error %.3e\n", c.what, largestError);
    if (c.slider) continue;
    // the .arf holds the true accelerations, r w^2 inwards at the constant rate; the Newmark
    // accelerations of the scheme lag them by about 0.1 h w^3 r = 0.011
    const ResultFile accelerations = readResultFile(dir.file("driven.arf"), 1);
    ASSERT_EQ(accelerations.times.size(), states.times.size());
    std::size_t checked = 0;
    for (std::size_t k = 0; k < accelerations.times.size(); ++k) {
      const double t = accelerations.times[k];
      if (t < runIn + 0.1) continue;
      const std::vector<double>& a = accelerations.rows[k][0];
      ASSERT_GE(a.size(), 3u);
      const double angle = rate * t, centripetal = 0.5 * rate * rate;
      EXPECT_NEAR(
          std::hypot(a[0] + centripetal * std::cos(angle), a[1] + centripetal * std::sin(angle)),
          0.0, 2e-3)
          << "t = " << t;
      ++checked;
    }
    EXPECT_GT(checked, 5u);
  }
}

TEST(DrivenMechanisms, FastRotorsNeedTheirInertiaTorqueInTheRunInAndNoneAfterIt) {
  // Two balanced rotors (inertia 0.02 about z) on bearings at their centres, driven from rest to
  // 125.7 and -188.5 rad/s with the default run-in of 0.1 s: each drive's multiplier is
  // -J f''(t), and 0 at the constant rate.
  const double J = 0.02, runIn = 0.1, rates[2] = {125.7, -188.5};
  const std::string elements = body("1", "0,0,0", 1.0, "0.01,0.01,0.02") +
                               body("2", "1,0,0", 1.0, "0.01,0.01,0.02") +
                               lock("bearing1", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
                               lock("bearing2", "2, 0", "1, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
                               angleDrive("1, 0, 0", rates[0], -1.0, "1", "0, 0, 0") +
                               angleDrive("1, 0, 0", rates[1], -1.0, "2", "1, 0, 0");
  TempDir dir;
  std::string text = model(elements, "0.4", "0.005",
                           "\t MaxNumberOfInnerIterations = 10, 4\n\t GlobalErrorTolerance = 1e-6\n"
                           "\t SolverMaxTimeStep = 5e-4\n\t ModifyNewmark = yes\n");
  const std::string lagrangeKey = "\t WriteExtConstraintLagrangeResultFile = yes\n";
  text.insert(text.find("EndSimulation"), lagrangeKey);
  const std::string path = dir.write("rotors.tvs", text);
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  // multipliers: 5 per bearing, then the two drives
  const ResultFile multipliers = readResultFile(dir.file("rotors.lrf"), 12);
  ASSERT_GT(multipliers.times.size(), 70u);
  double largestAfter = 0.0;
  for (int d = 0; d < 2; ++d) {
    double largestTorque = 0.0;
    for (int i = 0; i <= 100; ++i)
      largestTorque = std::max(largestTorque,
                               std::fabs(J * drivenAngularAcceleration(rates[d], runIn, 1e-3 * i)));
    for (std::size_t k = 0; k < multipliers.times.size(); ++k) {
      const double t = multipliers.times[k];
      ASSERT_EQ(multipliers.rows[k][10 + d].size(), 1u);
      const double lambda = multipliers.rows[k][10 + d][0];
      const double torque = J * drivenAngularAcceleration(rates[d], runIn, t);
      // the run-in's end leaves a transient of a few steps
      if (t < runIn) {
        EXPECT_NEAR(lambda, -torque, 3e-3 * largestTorque) << "t = " << t << ", drive " << d;
      }
      if (t >= runIn + 0.05) {
        EXPECT_NEAR(lambda, 0.0, 1e-3) << "t = " << t << ", drive " << d;
        largestAfter = std::max(largestAfter, std::fabs(lambda));
      }
    }
  }
  std::printf("rotors: largest drive multiplier after the run-in %.3e\n", largestAfter);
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
  return 3.14159265358979323846 / (2.0 * a);
}

TEST(SpinningBodies, KeepTheSpinRateAndTheFlipPeriodAtStepsOfOneMillisecond) {
  const std::string solverKeys =
      "\t MaxNumberOfInnerIterations = 10, 4\n\t GlobalErrorTolerance = 1e-6\n"
      "\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n";
  // The .vrf rows: velocity, then the body-fixed angular velocity.
  {
    // symmetric body (0.01, 0.01, 0.02) spinning at 50 about its axis, tilted by 1 rad/s: the
    // spin rate w3 is constant
    TempDir dir;
    const std::string path = dir.write(
        "spin.tvs",
        model(body("1", "0,0,0", 1.0, "0.01,0.01,0.02", "1,0,50"), "1", "0.01", solverKeys));
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile velocities = readResultFile(dir.file("spin.vrf"), 1);
    ASSERT_GT(velocities.times.size(), 100u);
    double drift = 0.0;
    for (std::size_t k = 0; k < velocities.times.size(); ++k) {
      const std::vector<double>& v = velocities.rows[k][0];
      ASSERT_EQ(v.size(), 6u);
      drift = std::max(drift, std::fabs(v[5] - 50.0));
      // w1 + i w2 = exp(i 50 t)
      const double t = velocities.times[k];
      EXPECT_NEAR(std::hypot(v[3] - std::cos(50.0 * t), v[4] - std::sin(50.0 * t)), 0.0, 0.1)
          << "t = " << t;
    }
    EXPECT_LT(drift, 1e-4);
    std::printf("tilted spin: largest drift of w3 %.3e rad/s\n", drift);
  }
  {
    // spin near the intermediate axis of (1, 2, 3): w2 flips sign twice per period
    const double I[3] = {1.0, 2.0, 3.0}, w[3] = {0.05, 5.0, 0.05};
    double energy2 = 0.0, momentum2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      energy2 += I[i] * w[i] * w[i];
      momentum2 += I[i] * I[i] * w[i] * w[i];
    }
    // H^2 > 2 T I2: T = 4 K(k) / lambda
    const double lambda =
        std::sqrt((I[2] - I[1]) * (momentum2 - energy2 * I[0]) / (I[0] * I[1] * I[2]));
    const double k2 = (I[1] - I[0]) * (energy2 * I[2] - momentum2) /
                      ((I[2] - I[1]) * (momentum2 - energy2 * I[0]));
    const double exact = 4.0 * completeEllipticK(std::sqrt(k2)) / lambda;
    EXPECT_NEAR(exact, 7.8211, 1e-4);
    TempDir dir;
    const std::string path = dir.write(
        "flip.tvs",
        model(body("1", "0,0,0", 1.0, "1,2,3", "0.05,5,0.05"), "6.5", "0.01", solverKeys));
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile velocities = readResultFile(dir.file("flip.vrf"), 1);
    std::vector<double> crossings;
    for (std::size_t k = 1; k < velocities.times.size(); ++k) {
      const double a = velocities.rows[k - 1][0][4], b = velocities.rows[k][0][4];
      if ((a > 0.0) != (b > 0.0))
        crossings.push_back(velocities.times[k - 1] +
                            (velocities.times[k] - velocities.times[k - 1]) * a / (a - b));
    }
    ASSERT_EQ(crossings.size(), 2u);
    const double period = 2.0 * (crossings[1] - crossings[0]);
    EXPECT_NEAR(period / exact, 1.0, 0.005) << "period " << period << ", exact " << exact;
    std::printf("flip period %.5f, exact %.5f\n", period, exact);
  }
}

TEST(StepSizeChanges, ShortLandingStepsKeepAPendulumAsAccurateAsRegularSteps) {
  // A pendulum released horizontal, steps of 1 ms, output every 1 ms or every 3.15 ms: then
  // three full steps and one of 0.15 ms land on each output time. The bob against its angle
  // from J theta'' = -m g L cos(theta), integrated here by Runge-Kutta at 1e-5 s, and its
  // accelerations at the output times against the pin: x . a + v . v = 0 on the circle (the
  // short step once put 0.64 m/s^2 into them).
  const double L = 1.0, m = 1.0, Jy = 1e-4, J = Jy + m * L * L;
  const std::string gravity =
      "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n";
  struct Errors {
    double position = 1.0, acceleration = 1.0;
  };
  auto largestErrors = [&](const std::string& outputStep) {
    Errors errors;
    TempDir dir;
    const std::string path = dir.write(
        "pendulum.tvs",
        model(body("1", "1,0,0", m, "0.01,0.0001,0.01") +
                  lock("pin", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "az"}) + gravity,
              "2", outputStep,
              "\t MaxNumberOfInnerIterations = 10, 0\n\t GlobalErrorTolerance = 1e-6\n"
              "\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n"));
    EXPECT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile states = readResultFile(dir.file("pendulum.srf"), 1);
    const ResultFile velocities = readResultFile(dir.file("pendulum.vrf"), 1);
    const ResultFile accelerations = readResultFile(dir.file("pendulum.arf"), 1);
    EXPECT_GT(states.times.size(), 600u);
    if (velocities.times.size() != states.times.size() ||
        accelerations.times.size() != states.times.size())
      return errors;
    const std::vector<double> angles = angleOfCosineLaw(m * 9.81 * L / J, 0.0, 0.0, states.times);
    errors.position = errors.acceleration = 0.0;
    for (std::size_t k = 0; k < states.times.size(); ++k) {
      const std::vector<double>& s = states.rows[k][0];
      const std::vector<double>& v = velocities.rows[k][0];
      const std::vector<double>& a = accelerations.rows[k][0];
      if (s.size() < 3 || v.size() < 3 || a.size() < 3) return Errors();
      errors.position = std::max(errors.position, std::hypot(s[0] - L * std::cos(angles[k]),
                                                             s[2] - L * std::sin(angles[k])));
      errors.acceleration = std::max(
          errors.acceleration, std::fabs(s[0] * a[0] + s[2] * a[2] + v[0] * v[0] + v[2] * v[2]));
    }
    return errors;
  };
  const Errors regular = largestErrors("0.001");
  const Errors landing = largestErrors("0.00315");
  EXPECT_LT(regular.position, 5e-5);
  EXPECT_LT(landing.position, 1.1 * regular.position);
  EXPECT_LT(regular.acceleration, 2e-3);
  EXPECT_LT(landing.acceleration, 2e-3);
  std::printf(
      "pendulum: largest position error %.3e with regular steps, %.3e with short "
      "landing steps; largest |x.a + v.v| %.3e and %.3e m/s^2\n",
      regular.position, landing.position, regular.acceleration, landing.acceleration);
}

TEST(StepSizeControl, TighterTolerancesMakeAFourBarThroughItsSingularPositionsMoreAccurate) {
  // The parallelogram four-bar of three 1 m, 1 kg bars under gravity -y, crank upright with its
  // tip at 1 m/s: it falls through the positions where all bars line up, fast at the bottom of
  // each turn and slow at the top. One degree of freedom, the crank angle: (5/3) m L^2 theta'' =
  // -2 m g L cos(theta). The positions at the end time against it. At SolverMaxTimeStep 1e-3
  // the tolerance 1e-6 holds every step at 1e-3, whose errors largely cancel over a turn; 1e-8
  // shortens the steps in the fast part only, and is no more accurate unless the step sizes
  // follow the motion without lag.
  const std::string J = "0.0833333333333333";
  const std::string elements =
      body("1", "0,0.5,0", 1.0, J + ",0.01," + J, "0,0,-1", "0.5,0,0") +
      body("2", "0.5,1,0", 1.0, "0.01," + J + "," + J, "0,0,0", "1,0,0") +
      body("3", "1,0.5,0", 1.0, J + ",0.01," + J, "0,0,-1", "0.5,0,0") +
      lock("crankPin", "1, 0", "0, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
      lock("couplerPin", "2, 1", "0, 1, 0", {"dx", "dy", "dz", "ax", "ay"}) +
      lock("rockerPin", "3, 0", "1, 0, 0", {"dx", "dy", "dz", "ax", "ay"}) +
      lock("closure", "2, 3", "1, 1, 0", {"dx", "dy"}) +
      "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, -9.81, 0\nEndForce\n";
  const struct {
    const char* iterations;
    const char* endTime;
    double T, largestAtLoosest;
  } cases[] = {
      // reused factorisations, about a turn (1.9 s)
      {"10, 4", "2", 2.0, 1e-5},
      // full Newton, two turns
      {"10, 0", "4", 4.0, 3e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iterations);
    const double theta = angleOfCosineLaw(1.2 * 9.81, 1.57079632679489662, -1.0, {c.T})[0];
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double centres[3][2] = {{0.5 * cs, 0.5 * sn}, {0.5 + cs, sn}, {1.0 + 0.5 * cs, 0.5 * sn}};
    std::vector<double> errors;
    for (const char* tolerance : {"1e-6", "1e-8", "1e-9"}) {
      SCOPED_TRACE(tolerance);
      TempDir dir;
      const std::string path = dir.write(
          "fourbar.tvs", model(elements, c.endTime, c.endTime,
                               std::string("\t MaxNumberOfInnerIterations = ") + c.iterations +
                                   "\n\t GlobalErrorTolerance = " + tolerance +
                                   "\n\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = yes\n"));
      ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
          << TempDir::read(dir.file("console.txt"));
      const ResultFile states = readResultFile(dir.file("fourbar.srf"), 3);
      ASSERT_EQ(states.times.size(), 2u);
      ASSERT_NEAR(states.times[1], c.T, 1e-12);
      double error = 0.0;
      for (int b = 0; b < 3; ++b) {
        const std::vector<double>& x = states.rows[1][b];
        ASSERT_GE(x.size(), 2u);
        error = std::max(error, std::hypot(x[0] - centres[b][0], x[1] - centres[b][1]));
      }
      errors.push_back(error);
    }
    std::printf(
        "four-bar, %s: position error at t = %s %.3e, %.3e, %.3e at tolerance 1e-6, "
        "1e-8, 1e-9\n",
        c.iterations, c.endTime, errors[0], errors[1], errors[2]);
    EXPECT_LT(errors[0], c.largestAtLoosest);
    EXPECT_LE(errors[1], errors[0]);
    EXPECT_LE(errors[2], 0.5 * errors[1]);
  }
}

// N links of 1 kg and 1 m along x, each on a revolute about z (dx, dy, dz, ax, ay locked) to the
// one before, the first to the ground, under gravity -z: nothing moves, and joint k carries
// the weight m g (N - k + 1) and the moment m g (N - k + 1)^2 / 2.
std::string horizontalChain(int n, const std::string& simulation, const std::string& solver) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Header talveroHeader\n% horizontal chain\nEndHeader\n";
  for (int k = 1; k <= n; ++k) {
    const std::string id = std::to_string(k);
    text << body(id, std::to_string(k - 1) + ".5,0,0", 1.0,
                 "0.01,0.0833333333333333,0.0833333333333333")
         << lock("joint" + id, id + ", " + std::to_string(k - 1), std::to_string(k - 1) + ", 0, 0",
                 {"dx", "dy", "dz", "ax", "ay"});
  }
  text << "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
       << "Simulation " << simulation
       << "\n\t SimulationTimeEnd = 0.01\n\t OutputTimeStepSize = 0.01\n"
          "\t WriteStateResultFile = yes\n\t WriteConstraintForceResultFile = yes\n"
          "EndSimulation\n"
       << solver;
  return text.str();
}

TEST(HorizontalChains, StayPutAndCarryTheirWeightInTheJoints) {
  // At rest the force residual is round-off of the joints' reactions, of order m g N^2 / 2,
  // whose sums over each body cancel: a correction that merely moves that round-off must
  // neither stop the run (the minimum-step stop at t = 0) nor change the reactions.
  auto hht = [](const char* alpha, const char* iterations, const char* modify) {
    return std::string("Solver HHT\n\t Alpha = ") + alpha +
           "\n\t MaxNumberOfInnerIterations = " + iterations +
           "\n\t GlobalErrorTolerance = 1e-5\n\t SolverMinTimeStep = 1e-14\n"
           "\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = " +
           modify +
           "\n\t MaxNumOfTimeStepsUsingSameFactorizedJacobian = 0\n"
           "\t UsePardisoScalingAndMatching = no\nEndSolver\n";
  };
  const std::string newton =
      "Solver NEWTON\n\t Mode = pardiso\n\t EpsForNormOfForceResiduum = 1e-5\n"
      "\t EpsForNormOfConstraintResiduum = 1e-5\n\t MaxNumberOfIterations = 10\n"
      "\t MaxNumberOfStepSizeReductions = 10\nEndSolver\n";
  const struct {
    int links;
    const char* simulation;
    std::string solver;
  } cases[] = {
      // the studio's defaults
      {60, "Dynamic", hht("-0.3", "10, 0", "no")},
      {150, "Dynamic", hht("-0.3", "10, 0", "no")},
      {60, "Dynamic", hht("-0.3", "10, 4", "no")},
      {80, "Dynamic", hht("-0.3", "10, 0", "yes")},
      {100, "Dynamic", hht("-0.05", "10, 0", "no")},
      {70, "Dynamic", hht("-0.1", "10, 4", "yes")},
      {60, "Static", newton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.links) + " links, " + c.solver.substr(0, c.solver.find('\n')) +
                 (c.solver.find("10, 4") != std::string::npos ? ", reuse" : "") +
                 (c.solver.find("Newmark = yes") != std::string::npos ? ", ModifyNewmark" : ""));
    TempDir dir;
    const std::string path =
        dir.write("chain.tvs", horizontalChain(c.links, c.simulation, c.solver));
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const std::size_t n = static_cast<std::size_t>(c.links);
    const ResultFile states = readResultFile(dir.file("chain.srf"), n);
    ASSERT_EQ(states.times.size(), 2u);
    EXPECT_NEAR(states.times.back(), c.simulation[0] == 'S' ? 0.1 : 0.01, 1e-12);
    double moved = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const std::vector<double>& x = states.rows.back()[k];
      ASSERT_GE(x.size(), 3u);
      moved = std::max({moved, std::fabs(x[0] - (static_cast<double>(k) + 0.5)), std::fabs(x[1]),
                        std::fabs(x[2])});
    }
    EXPECT_LT(moved, 1e-6);
    // rows per joint in the order dx, ax, dy, ay, dz: point, force, point, torque on body 1
    const ResultFile reactions = readResultFile(dir.file("chain.crf"), 5 * n);
    ASSERT_EQ(reactions.times.size(), 2u);
    for (std::size_t k = 1; k <= n; ++k) {
      const std::vector<double>& force = reactions.rows.back()[5 * (k - 1) + 4];
      const std::vector<double>& moment = reactions.rows.back()[5 * (k - 1) + 3];
      ASSERT_GE(force.size(), 12u);
      ASSERT_GE(moment.size(), 12u);
      const double carried = static_cast<double>(n - k + 1);
      EXPECT_NEAR(force[5], 9.81 * carried, 1e-9 * carried) << "joint " << k;
      EXPECT_NEAR(moment[10], -9.81 * carried * carried / 2.0, 1e-9 * carried * carried)
          << "joint " << k;
    }
  }
}

// Two rods of 1 kg and 1 m along x on ball joints at the origin and at x = 1, turning at 3 rad/s
// about z, under gravity -z; each rod's principal moments of inertia.
const double kRodInertia[3] = {0.01, 1.0 / 12.0, 1.0 / 12.0};
std::string doubleSphericalPendulum() {
  const std::string inertia = "0.01,0.0833333333333333,0.0833333333333333";
  return body("1", "0.5,0,0", 1.0, inertia, "0,0,3", "0,1.5,0") +
         body("2", "1.5,0,0", 1.0, inertia, "0,0,3", "0,4.5,0") +
         lock("ball1", "1, 0", "0, 0, 0", {"dx", "dy", "dz"}) +
         lock("ball2", "2, 1", "1, 0, 0", {"dx", "dy", "dz"}) +
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n";
}

// The pendulum's energy at output k (not a number for rows that are too short); *spin grows to
// the largest spin of a rod about its own axis.
double pendulumEnergy(const ResultFile& states, const ResultFile& velocities, std::size_t k,
                      double* spin) {
  double energy = 0.0;
  for (int b = 0; b < 2; ++b) {
    const std::vector<double>& x = states.rows[k][b];
    const std::vector<double>& v = velocities.rows[k][b];
    EXPECT_GE(x.size(), 3u);
    EXPECT_EQ(v.size(), 6u);
    if (x.size() < 3 || v.size() != 6) return std::nan("");
    energy += 9.81 * x[2];
    for (int i = 0; i < 3; ++i)
      energy += 0.5 * (v[i] * v[i] + kRodInertia[i] * v[3 + i] * v[3 + i]);
    *spin = std::max(*spin, std::fabs(v[3]));
  }
  return energy;
}

TEST(NumericalDamping, KeepsTheEnergyOfADoubleSphericalPendulumDownToAlphaZero) {
  // Two rods of 1 kg and 1 m along x on ball joints, turning at 3 rad/s about z, released under
  // gravity -z: 12 J, kept by the exact motion. A rod's spin about its own axis must stay 0.
  // With little or no numerical damping the velocity bias of the joints, alternating from step
  // to step, once grew until the spin and the energy ran away (76 J at Alpha -0.001).
  const double w = 3.0;
  const std::string elements = doubleSphericalPendulum();
  const double start = 0.5 * w * w * (0.25 + 2.25 + 2.0 * kRodInertia[2]);
  EXPECT_NEAR(start, 12.0, 1e-12);
  auto keys = [](const char* modify) {
    return std::string(
               "\t MaxNumberOfInnerIterations = 10, 0\n\t GlobalErrorTolerance = 1e-6\n"
               "\t SolverMaxTimeStep = 1e-3\n\t ModifyNewmark = ") +
           modify + "\n";
  };
  for (const char* modify : {"yes", "no"}) {
    for (const char* alpha : {"-0.3", "-0.1", "-0.01", "-0.003", "-0.001", "0"}) {
      SCOPED_TRACE(std::string("Alpha ") + alpha + ", ModifyNewmark " + modify);
      TempDir dir;
      std::string text = model(elements, "5", "0.01", keys(modify));
      text.replace(text.find("Alpha = -0.1"), 12, std::string("Alpha = ") + alpha);
      const std::string path = dir.write("pendulum.tvs", text);
      ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
          << TempDir::read(dir.file("console.txt"));
      const ResultFile states = readResultFile(dir.file("pendulum.srf"), 2);
      const ResultFile velocities = readResultFile(dir.file("pendulum.vrf"), 2);
      ASSERT_EQ(states.times.size(), 501u);
      ASSERT_EQ(velocities.times.size(), states.times.size());
      double drift = 0.0, spin = 0.0;
      for (std::size_t k = 0; k < states.times.size(); ++k) {
        const double energy = pendulumEnergy(states, velocities, k, &spin);
        drift = std::max(drift, std::fabs(energy - start));
      }
      EXPECT_LT(drift, 1e-3);
      EXPECT_LT(spin, 1e-3);
      std::printf(
          "double spherical pendulum, Alpha %s, ModifyNewmark %s: largest energy error "
          "%.3e J, largest spin %.3e rad/s\n",
          alpha, modify, drift, spin);
    }
  }
}

TEST(NumericalDamping, KeepsTheDoubleSphericalPendulumUnderTheStepControlDownToAlphaZero) {
  // The pendulum above for 10 s with the steps left to the error control (SolverMaxTimeStep
  // 5e-3 and 0.02), with and without steps landing on the output times. Under little or no
  // numerical damping the joints' velocity bias alternating from step to step was removed
  // only after steps of one size, which the control rarely makes: the energy ran to 13 J at
  // Alpha -0.005, fell below its lowest possible value, or the run stalled at the smallest
  // step; a long and a short step onto every output time drove the energy up.
  const std::string elements = doubleSphericalPendulum();
  const struct {
    const char *alpha, *modify, *tolerance, *maxStep, *output;
    bool exact;
  } cases[] = {
      {"0", "no", "1e-6", "0.02", "0.01", true},
      {"0", "yes", "1e-8", "5e-3", "0.02", false},
      {"-0.001", "yes", "1e-8", "0.02", "0.01", true},
      {"-0.005", "yes", "1e-6", "0.02", "0.02", false},
      {"-0.005", "no", "1e-6", "5e-3", "0.01", true},
      {"-0.01", "yes", "1e-6", "0.02", "0.01", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Alpha ") + c.alpha + ", ModifyNewmark " + c.modify + ", tolerance " +
                 c.tolerance + ", SolverMaxTimeStep " + c.maxStep + ", output " + c.output +
                 (c.exact ? " landed on" : ""));
    TempDir dir;
    std::string text =
        model(elements, "10", c.output,
              std::string("\t MaxNumberOfInnerIterations = 10, 0\n\t GlobalErrorTolerance = ") +
                  c.tolerance + "\n\t SolverMaxTimeStep = " + c.maxStep +
                  "\n\t ModifyNewmark = " + c.modify + "\n");
    text.replace(text.find("Alpha = -0.1"), 12, std::string("Alpha = ") + c.alpha);
    if (c.exact) text.insert(text.find("EndSimulation"), "\t isExactOutputTimeEnforced = yes\n");
    const std::string path = dir.write("pendulum.tvs", text);
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    const ResultFile states = readResultFile(dir.file("pendulum.srf"), 2);
    const ResultFile velocities = readResultFile(dir.file("pendulum.vrf"), 2);
    ASSERT_EQ(states.times.size(), std::string(c.output) == "0.01" ? 1001u : 501u);
    ASSERT_EQ(velocities.times.size(), states.times.size());
    double lowest = 12.0, highest = 12.0, spin = 0.0;
    for (std::size_t k = 0; k < states.times.size(); ++k) {
      const double energy = pendulumEnergy(states, velocities, k, &spin);
      lowest = std::min(lowest, energy);
      highest = std::max(highest, energy);
    }
    // 12 J at the start; the damping may take up to 1 %, nothing may be gained
    EXPECT_GT(lowest, 12.0 - 0.12);
    EXPECT_LT(highest, 12.0 + 0.01);
    EXPECT_LT(spin, 0.01);
  }
}

}  // namespace

// Two 1e-12 kg bodies 0.5 um apart on a spring of 1e-3 N/m and free length 0.4 um along their
// line of sight: the gap is 0.4 + 0.1 cos(w t) um with w^2 = k / (m / 2). Coincident points
// give the line of sight no direction: no load, and one warning with the force and the time.
TEST(CloseBodies, SpringAlongTheirLineOfSightOscillates) {
  const double m = 1e-12, k = 1e-3, free = 0.4e-6, amplitude = 0.1e-6;
  const double w = std::sqrt(k / (0.5 * m));
  auto spring = [&](double x) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    text << "Measure Translational\n\tMeasureID = gap\n\tMeasureName = gap\n\tBodyIDs = 1, 2\n"
         << "\tMeasureMode = disp\n\tMeasureCoordinate = XYZ\n\tMeasureLocation_Body1 = " << -x
         << ", 0, 0\n\tMeasureLocation_Body2 = " << x << ", 0, 0\nEndMeasure\n"
         << "Force GenericForce\n\tForceID = spring\n\tBodyIDs = 1, 2\n\tForceExpression = " << k
         << " * (meaval[gap] - " << free << ")\n\tPointOfApplication_Body1 = " << -x
         << ", 0, 0\n\tPointOfApplication_Body2 = " << x
         << ", 0, 0\n\tForceDirectionType = In-line-of-sight\nEndForce\n";
    std::ostringstream at1, at2;
    at1.imbue(std::locale::classic());
    at2.imbue(std::locale::classic());
    at1.precision(17);
    at2.precision(17);
    at1 << -x << ", 0, 0";
    at2 << x << ", 0, 0";
    return body("1", at1.str(), m, "1e-24,1e-24,1e-24") +
           body("2", at2.str(), m, "1e-24,1e-24,1e-24") + text.str();
  };
  const std::string solverKeys =
      "\t MaxNumberOfInnerIterations = 10, 0\n\t GlobalErrorTolerance = 1e-6\n"
      "\t SolverMaxTimeStep = 1e-7\n\t ModifyNewmark = yes\n";
  const std::string warning =
      "WARNING: The points of application of force <spring> coincide at time <0>: its line of "
      "sight has no direction there, and the force applies no load!";
  {
    TempDir dir;
    const std::string path =
        dir.write("close.tvs", model(spring(0.25e-6), "3e-4", "1e-6", solverKeys));
    ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
        << TempDir::read(dir.file("console.txt"));
    EXPECT_EQ(TempDir::read(dir.file("close.status")).find("coincide"), std::string::npos);
    const ResultFile states = readResultFile(dir.file("close.srf"), 2);
    ASSERT_EQ(states.times.size(), 301u);
    double largest = 0.0;
    for (std::size_t i = 0; i < states.times.size(); ++i) {
      const double gap = states.rows[i][1][0] - states.rows[i][0][0];
      largest =
          std::max(largest, std::fabs(gap - (free + amplitude * std::cos(w * states.times[i]))));
    }
    EXPECT_LT(largest, 0.01 * amplitude);
    std::printf("gap of 0.5 um on a spring: largest error %.2e of the amplitude\n",
                largest / amplitude);
  }
  TempDir dir;
  const std::string path =
      dir.write("coincident.tvs", model(spring(0.0), "1e-5", "1e-6", solverKeys));
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const std::string status = TempDir::read(dir.file("coincident.status"));
  const std::size_t at = status.find(warning);
  EXPECT_NE(at, std::string::npos) << status;
  EXPECT_EQ(status.find(warning, at + 1), std::string::npos) << "reported once";
  const ResultFile states = readResultFile(dir.file("coincident.srf"), 2);
  ASSERT_FALSE(states.times.empty());
  EXPECT_EQ(states.rows.back()[0][0], 0.0);
  EXPECT_EQ(states.rows.back()[1][0], 0.0);
}
