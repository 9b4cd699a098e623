// Runs the solver program on closed loops whose constraint rows are linearly dependent or
// outnumber the coordinates, and checks what the status file says about them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TV_SolverRun.h"
#include "TV_TempDir.h"

namespace {

using tvtest::TempDir;
const auto lock = tvtest::genericLock;

const int kSuccess = 2;
const int kRunFailed = 4;

int runTalvero(const std::string& input, const std::string& consoleFile) {
  return tvtest::runSolverProgram(TALVERO_PROGRAM, input, consoleFile);
}

std::string bar(int id, const std::string& center, const std::string& mass = "1") {
  const std::string n = std::to_string(id);
  const std::string inertia = mass == "0" ? "0,0,0" : "0.1,0.1,0.1";
  return "Body Rigid_EulerParameter_PAI\n\tBodyName = Bar" + n + "\n\tBodyID = " + n +
         "\n\tInitialVelocityVector = 0,0,0\n\tInitialOmegaVector = 0,0,0\n\tMass = " + mass +
         "\n\tLocationCenterMass = " + center + "\n\tInertia = " + inertia +
         "\n\tOrientationPAI = 1,0,0,0,1,0,0,0,1\nEndBody\n";
}

// A revolute about the global axis 'x', 'y' or 'z': every lock but the turn about it.
std::vector<std::string> revolute(char axis, const std::string& freed = "") {
  std::vector<std::string> fixed;
  for (const char* key : {"dx", "dy", "dz", "ax", "ay", "az"})
    if (!(key[0] == 'a' && key[1] == axis) && key != freed) fixed.push_back(key);
  return fixed;
}

std::string model(const std::string& elements, const std::string& endTime) {
  return "Header talveroHeader\n% hand-written model\nEndHeader\n" + elements +
         "Force Gravity\n\tForceID = gravity\n\tGravityAccVector = 0, 0, -9.81\nEndForce\n"
         "Simulation Dynamic\n\t SimulationTimeEnd = " +
         endTime +
         "\n\t OutputTimeStepSize = 0.01\n\t WriteStateResultFile = yes\nEndSimulation\n"
         "Solver HHT\n\t Alpha = -0.1\n\t MaxNumberOfInnerIterations = 10, 4\n"
         "\t GlobalErrorTolerance = 1e-10\n\t SolverMaxTimeStep = 1e-3\n"
         "\t ModifyNewmark = yes\nEndSolver\n";
}

// Four-bar in the x-z plane, hinges about y: crank A(0,0,0)-B(0,0,1), coupler B-C(2,0,1.5),
// rocker C-D(2,0,0); the joint at D closes the loop.
std::string fourBar(const std::string& closingJoint) {
  return bar(1, "0,0,0.5") + bar(2, "1,0,1.25") + bar(3, "2,0,0.75") +
         lock("crankBearing", "1, 0", "0, 0, 0", revolute('y')) +
         lock("couplerPin", "2, 1", "0, 0, 1", revolute('y')) +
         lock("rockerPin", "3, 2", "2, 0, 1.5", revolute('y')) + closingJoint;
}

// Orthogonal Bricard linkage: the hinges sit at the corners of the unit cube's skew hexagon
// that avoids (0,0,0) and (1,1,1); each axis is normal to both edges at its corner, so the
// edges (links of length 1) are the common normals of neighbouring, perpendicular axes, with no
// offset along the axes. Link 0 (corner 0 to 1) is the ground, link i the body i. Grübler's
// count gives 0 degrees of freedom; the linkage has 1.
const char* const kCorners[6] = {"1, 0, 0", "1, 1, 0", "0, 1, 0", "0, 1, 1", "0, 0, 1", "1, 0, 1"};
const char kAxes[6] = {'x', 'z', 'y', 'x', 'z', 'y'};

std::string bricard(const std::string& freedLockOfHinge3 = "") {
  std::string text = bar(1, "0.5,1,0") + bar(2, "0,1,0.5") + bar(3, "0,0.5,1") + bar(4, "0.5,0,1") +
                     bar(5, "1,0,0.5");
  for (int i = 0; i < 6; ++i) {
    // hinge i joins link i - 1 and link i
    const std::string bodies = i == 0   ? "5, 0"
                               : i == 1 ? "1, 0"
                                        : std::to_string(i) + ", " + std::to_string(i - 1);
    text += lock("hinge" + std::to_string(i), bodies, kCorners[i],
                 revolute(kAxes[i], i == 3 ? freedLockOfHinge3 : ""));
  }
  return text;
}

TEST(RedundantConstraints, StatusNamesDependentAndSurplusRows) {
  struct Case {
    const char* what;
    std::string elements;
    std::vector<std::string> lines;
    bool dependent;
  };
  const std::string factorisation = "\nERROR during numerical factorization (phase 22): -4\n";
  const std::string accelerations =
      "Computation of acceleration and Lagrange multipliers for the given initial conditions "
      "failed.\n";
  const Case cases[] = {
      {"four-bar closed by a spherical joint",
       fourBar(lock("rockerBall", "3, 0", "2, 0, 0", {"dx", "dy", "dz"})),
       {"Correct: The system is not overconstrained!\n", factorisation, accelerations,
        "ERROR: The constraint equations are linearly dependent: C_q has rank 20 for 21 rows. "
        "Dependent rows by constraint (constraint index): crankBearing (2, 4), couplerPin (6, 7, "
        "9), rockerPin (11, 12), rockerBall (16)\n"},
       true},
      {"six-revolute Bricard linkage",
       bricard(),
       {"Correct: The system is not overconstrained!\n", factorisation, accelerations,
        "ERROR: The constraint equations are linearly dependent: C_q has rank 34 for 35 rows. "
        "Dependent rows by constraint (constraint index): hinge0 (0, 1, 2, 3, 4), hinge1 (5, 6, "
        "7, 8, 9), hinge2 (10, 11, 12, 13, 14), hinge3 (15, 16, 17, 18, 19), hinge4 (20, 21, 22, "
        "23, 24), hinge5 (25, 26, 27, 28, 29)\n"},
       true},
      {"planar four-bar of four revolutes",
       fourBar(lock("rockerBearing", "3, 0", "2, 0, 0", revolute('y'))),
       {"ERROR: System is overconstrainted\n",
        "ERROR: 2 constraint rows are surplus: 20 constraint rows and 3 Euler-parameter rows for "
        "21 coordinates of the bodies; free at least 2 rows.\n"},
       false},
      // the augmented matrix is singular through the mass; the constraint rows are independent
      {"massless body on a spherical joint",
       bar(1, "0,0,0", "0") + lock("pin", "1, 0", "0, 0, 0", {"dx", "dy", "dz"}),
       {factorisation, accelerations},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.write("loop.tvs", model(c.elements, "0.1"));
    EXPECT_EQ(runTalvero(path, dir.file("console.txt")), kRunFailed);
    const std::string status = TempDir::read(dir.file("loop.status"));
    const std::string console = TempDir::read(dir.file("console.txt"));
    for (const std::string& line : c.lines) {
      EXPECT_NE(status.find(line), std::string::npos) << line << "\n--- status:\n" << status;
      EXPECT_NE(console.find(line), std::string::npos) << line << "\n--- console:\n" << console;
    }
    EXPECT_EQ(status.find("linearly dependent") != std::string::npos, c.dependent) << status;
    EXPECT_NE(status.find("ERROR: Failed to compute initial conditions.\n"), std::string::npos);
  }
}

TEST(RedundantConstraints, BricardLinkageMovesWithAllSixHingesHeld) {
  // with one dependent row freed the model runs; the freed row of hinge 3 (dz) keeps holding
  // while the loop folds under gravity, which a rigid six-revolute loop could not do
  TempDir dir;
  const std::string path = dir.write("bricard.tvs", model(bricard("dz"), "0.5"));
  ASSERT_EQ(runTalvero(path, dir.file("console.txt")), kSuccess)
      << TempDir::read(dir.file("console.txt"));
  const tvtest::ResultFile states = tvtest::readResultFile(dir.file("bricard.srf"), 5);
  ASSERT_GT(states.times.size(), 40u);

  double largestGap = 0.0;
  for (std::size_t k = 0; k < states.times.size(); ++k) {
    // hinge 3 at (0, 1, 1): u = (0, 0.5, 0) on body 3 and (0, 0, 0.5) on body 2; each row holds
    // the position and the rotation matrix column by column
    const std::vector<double>& b3 = states.rows[k][2];
    const std::vector<double>& b2 = states.rows[k][1];
    ASSERT_EQ(b3.size(), 12u);
    ASSERT_EQ(b2.size(), 12u);
    for (int j = 0; j < 3; ++j) {
      const double gap = (b3[j] + 0.5 * b3[6 + j]) - (b2[j] + 0.5 * b2[9 + j]);
      largestGap = std::max(largestGap, std::fabs(gap));
    }
  }
  EXPECT_LT(largestGap, 1e-9);
  // body 1 turns about z at corner 1
  const std::vector<double>& b1 = states.rows.back()[0];
  const double turn = std::atan2(b1[4], b1[3]);
  EXPECT_GT(std::fabs(turn), 0.1);
  std::printf("Bricard linkage: turn of link 1 %.4f rad, largest gap at the freed hinge %.2e\n",
              turn, largestGap);
}

}  // namespace
