#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "MBS_Force.h"
#include "MBS_InternalModel.h"
#include "SOL_DynSolverHHTParameter.h"
#include "SOL_HHTTestModel.h"
#include "SOL_Solver.h"

// Applied loads through the whole chain: solver-input text, model, force factory, measures,
// expressions, the force pieces in the Jacobian, and HHT integration, against closed forms.
namespace {

const double pi = 3.14159265358979323846;

// a rigid body at rest, principal axes along the global axes
std::string body(const std::string& id, const std::string& mass, const std::string& inertia,
                 const std::string& location) {
  return "Body Rigid_EulerParameter_PAI\nBodyName = B" + id + "\nBodyID = " + id +
         "\nMass = " + mass + "\nInertia = " + inertia + "\nLocationCenterMass = " + location +
         "\nOrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\nInitialVelocityVector = 0, 0, 0\n"
         "InitialOmegaVector = 0, 0, 0\nEndBody\n";
}

std::string measure(const std::string& name, const std::string& ids, const std::string& coordinate,
                    const std::string& location1, const std::string& location2) {
  return "Measure Translational\nMeasureID = " + name + "\nMeasureName = " + name +
         "\nBodyIDs = " + ids + "\nMeasureMode = disp\nMeasureCoordinate = " + coordinate +
         "\nMeasureLocation_Body1 = " + location1 + "\nMeasureLocation_Body2 = " + location2 +
         "\nEndMeasure\n";
}

std::string force(const std::string& subName, const std::string& id, const std::string& keys) {
  return "Force " + subName + "\nForceID = " + id + "\nLabel = F" + id + "\n" + keys + "EndForce\n";
}

// The model of the text and an HHT solver made by the solver factory; the state is the
// model's initial state.
struct LoadedRun {
  explicit LoadedRun(const std::string& tvs, const std::string& maxStep = "1e-3")
      : m(tvs),
        solver(SOL_Solver::makeSolver(
            m.model.get(), m.solverBlock("HHT", hhtKeys({{"SolverMaxTimeStep", maxStep}})),
            m.output.get(), nullptr)) {
    m.model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
  }
  // from initialize (first call) or the end of the last run to tEnd
  bool runTo(double tEnd) {
    solver->setEndTime(tEnd);
    solver->setEndTimeEnforced(true);
    if (!started && !solver->initialize()) return false;
    started = true;
    for (int i = 0; i < 1000000; ++i)
      if (solver->solveNextStep()) return solver->isEndTimeReached();
    return false;
  }
  const double* q(unsigned b) const { return solver->q.bodyViews[b]->data; }

  SOL_TestModel m;
  std::unique_ptr<SOL_Solver> solver;
  bool started = false;
};

}  // namespace

TEST(SOL_DynSolverHHT_Forces, SpringToGroundAsAFormulaOfAMeasure) {
  // unit mass, k = 100, 0.1 out of its rest at x = 1: x(t) = 1 + 0.1 cos(10 t)
  LoadedRun run(body("1", "1.0", "1, 1, 1", "1.1, 0, 0") +
                measure("x1", "1, 0", "X", "1.1, 0, 0", "0, 0, 0") +
                force("GenericForce", "40",
                      "BodyIDs = 1, 0\nForceExpression = -100*(meaval[x1] - 1)\n"
                      "PointOfApplication_Body1 = 1.1, 0, 0\nPointOfApplication_Body2 = 0, 0, 0\n"
                      "ForceDirectionType = SpaceFixed\nForceDirection = 1, 0, 0\n"));
  ASSERT_EQ(run.m.model->forces.size(), 1u) << run.m.status();
  EXPECT_EQ(run.m.model->forces[0]->getClassName(), "MBS_SingleRiBoForceVector");
  for (double t : {0.1, 0.35, 0.8, 1.0}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(run.runTo(t));
    EXPECT_NEAR(run.q(0)[0], 1.0 + 0.1 * std::cos(10.0 * t), 1e-4);
    EXPECT_NEAR(run.q(0)[1], 0.0, 1e-12);
    EXPECT_NEAR(run.q(0)[3], 1.0, 1e-12);
  }
}

TEST(SOL_DynSolverHHT_Forces, GravityWithAndWithoutRunIn) {
  // z(t) = z0 - g w(t) with w = t^2/2 at once; with a run-in over T,
  // w = t^2/4 + T^2/(2 pi^2) (cos(pi t/T) - 1) up to T, then w(T) + T/2 (t - T) + (t - T)^2/2
  const double g = 9.81, T = 0.5, z0 = 3.0;
  auto fall = [&](double t, bool runIn) {
    if (!runIn) return 0.5 * t * t;
    auto w = [&](double s) {
      return s * s / 4.0 + T * T / (2.0 * pi * pi) * (std::cos(pi * s / T) - 1.0);
    };
    if (t <= T) return w(t);
    return w(T) + 0.5 * T * (t - T) + 0.5 * (t - T) * (t - T);
  };
  for (bool runIn : {false, true}) {
    SCOPED_TRACE(runIn ? "run-in" : "at once");
    LoadedRun run(body("1", "2.0", "1, 2, 3", "1, 2, 3") +
                      force("Gravity", "41",
                            "GravityAccVector = 0, 0, -9.81\n" +
                                std::string(runIn ? "ActivationTime = 0.5\n" : "")),
                  "1e-3");
    ASSERT_EQ(run.m.model->forces.size(), 1u) << run.m.status();
    for (double t : {0.25, 0.5, 1.0}) {
      ASSERT_TRUE(run.runTo(t));
      // the ramp's error is HHT's, second order in the step
      EXPECT_NEAR(run.q(0)[2], z0 - g * fall(t, runIn), runIn ? 1e-5 : 1e-9) << t;
      EXPECT_NEAR(run.q(0)[0], 1.0, 1e-12);
    }
  }
}

TEST(SOL_DynSolverHHT_Forces, TwoBodiesPulledTogetherBySpring) {
  // unit masses at x = -0.6 and 0.6 joined by a spring of stiffness 100 and rest length 1 along
  // their line of sight: d(t) = 1 + 0.2 cos(w t), w^2 = k / (m/2) = 200
  LoadedRun run(
      body("1", "1.0", "1, 1, 1", "-0.6, 0, 0") + body("2", "1.0", "1, 1, 1", "0.6, 0, 0") +
      measure("d12", "1, 2", "XYZ", "-0.6, 0, 0", "0.6, 0, 0") +
      force("GenericForce", "42",
            "BodyIDs = 1, 2\nForceExpression = 100*(meaval[d12] - 1)\n"
            "PointOfApplication_Body1 = -0.6, 0, 0\nPointOfApplication_Body2 = 0.6, 0, 0\n"
            "ForceDirectionType = In-line-of-sight\n"));
  ASSERT_EQ(run.m.model->forces.size(), 1u) << run.m.status();
  EXPECT_EQ(run.m.model->forces[0]->getClassName(), "MBS_RiBoRiBoForceVector");
  const double w = std::sqrt(200.0);
  for (double t : {0.1, 0.3, 0.6}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(run.runTo(t));
    const double d = 1.0 + 0.2 * std::cos(w * t);
    EXPECT_NEAR(run.q(0)[0], -0.5 * d, 2e-4);
    EXPECT_NEAR(run.q(1)[0], 0.5 * d, 2e-4);
    // action and reaction: the centre of mass stays at rest
    EXPECT_NEAR(run.q(0)[0] + run.q(1)[0], 0.0, 1e-10);
  }
}

TEST(SOL_DynSolverHHT_Forces, ConstantTorqueSpinsUpUniformly) {
  // torque 2 about z on inertia 4: theta = t^2 / 4, p = (cos(theta/2), 0, 0, sin(theta/2));
  // the two-body torque turns its second body the other way
  struct Case {
    const char* subKeys;
    const char* className;
  };
  const Case cases[] = {
      {"BodyIDs = 1, 0\nTorqueExpression = 2\nAxis = 0, 0, 1\nAxisType = SpaceFixed\n",
       "MBS_SingleRiBoTorqueVector"},
      {"BodyIDs = 1, 2\nTorqueExpression = 2\nAxis = 0, 0, 1\nAxisType = BodyFixed\n",
       "MBS_RiBoRiBoTorqueVector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    LoadedRun run(body("1", "1.0", "1, 1, 4", "0, 0, 0") + body("2", "1.0", "1, 1, 4", "3, 0, 0") +
                      force("GenericTorque", "43", c.subKeys),
                  "1e-2");
    ASSERT_EQ(run.m.model->forces.size(), 1u) << run.m.status();
    EXPECT_EQ(run.m.model->forces[0]->getClassName(), c.className);
    const bool pair = std::string(c.className) == "MBS_RiBoRiBoTorqueVector";
    for (double t : {0.5, 1.0, 2.0}) {
      SCOPED_TRACE(t);
      ASSERT_TRUE(run.runTo(t));
      const double theta = 0.25 * t * t;
      for (unsigned b = 0; b < 2; ++b) {
        const double angle = b == 0 ? theta : (pair ? -theta : 0.0);
        const double* p = run.q(b) + 3;
        EXPECT_NEAR(p[0], std::cos(0.5 * angle), 1e-4);
        EXPECT_NEAR(p[3], std::sin(0.5 * angle), 1e-4);
        EXPECT_NEAR(p[1], 0.0, 1e-12);
        EXPECT_NEAR(p[2], 0.0, 1e-12);
        EXPECT_NEAR(run.q(b)[0], 3.0 * b, 1e-12);
      }
    }
  }
}
