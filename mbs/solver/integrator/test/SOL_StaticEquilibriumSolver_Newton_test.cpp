/*
 * Runs the static Newton solver on one free rigid body and compares with results that can be
 * worked out by hand. The StaticSolver fixture makes the solver through the factory and loads the
 * initial state into q and qd. A test may then disturb the Euler parameters, calls initialize()
 * and after it solveNextStep(). Results are read from q, lambda and the current time, and the
 * number of iterations from the "err global: " lines of the status file, one for each iteration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBM_GeneralDenseMatrix.h"
#include "SOL_StaticEquilibriumSolver_Newton.h"
#include "SOL_TestModel.h"
#include "TV_FiniteDifference.h"

// The damped Newton method on a free rigid body: without applied forces its only static
// equation is the Euler-parameter normalisation, and the inner multiplier of a free body is
// 0, so the equilibrium is |p| = 1 with lambda = 0. The translations have no static equation:
// J is singular, which the SVD mode handles by its minimum-norm solution.
namespace {

struct StaticSolver {
  StaticSolver(const std::string& omega,
               const std::vector<std::pair<std::string, std::string>>& keys)
      : m(rigidBody("1", omega)) {
    // The factory returns the base type. The static_cast holds because the sub-name "NEWTON"
    // yields this class, also when the keys are faulty.
    solver.reset(static_cast<SOL_StaticEquilibriumSolver_Newton*>(SOL_Solver::makeSolver(
        m.model.get(), m.solverBlock("NEWTON", keys), m.output.get(), nullptr)));
    m.model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
  }
  // Points into q itself, so writing through it changes the state that the solver works on.
  double* p() { return solver->q.rotationalViews[0]->data; }
  double normalisation() {
    const double* e = p();
    return e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3] - 1.0;
  }
  // |p|^2 - 1 = 4e-4: inside the bound of the initial check
  void disturb() {
    // Since 0.6^2 + 0.8^2 = 1, the two components give |p|^2 = 1.0004. This counts on the other
    // two being 0, which the identity orientation of rigidBody provides.
    const double s = std::sqrt(1.0004);
    p()[0] = 0.6 * s;
    p()[3] = 0.8 * s;
  }
  std::size_t count(const std::string& text) {
    const std::string status = m.status();
    std::size_t n = 0;
    for (std::size_t at = status.find(text); at != std::string::npos;
         at = status.find(text, at + 1))
      ++n;
    return n;
  }

  // Declared before the solver, so it is destroyed after it; the solver works on the model and the
  // output manager held here.
  SOL_TestModel m;
  std::unique_ptr<SOL_StaticEquilibriumSolver_Newton> solver;
};

}  // namespace

TEST(SOL_StaticEquilibriumSolver_Newton, ModelInEquilibriumNeedsNoIteration) {
  StaticSolver s("0, 0, 0", {});
  ASSERT_EQ(s.solver->errorText, "");
  ASSERT_TRUE(s.solver->initialize()) << s.solver->errorText;
  EXPECT_NE(s.m.status().find("Finished computation of initial state."), std::string::npos);
  // The body starts with velocity (4, 5, 6), so the 0 shows that initialize() clears the
  // velocities for the static problem.
  EXPECT_EQ(s.solver->qd.wholeVector->data[0], 0.0);
  EXPECT_EQ(s.solver->getCurrentTime(), 0.0);
  for (int call = 0; call < 3; ++call) EXPECT_TRUE(s.solver->solveNextStep());
  // Time advances by the default step of 0.1 in each call, even without an iteration. Adding 0.1
  // three times does not give exactly 0.3 in doubles, hence the tolerance.
  EXPECT_NEAR(s.solver->getCurrentTime(), 0.3, 1e-15);
  EXPECT_EQ(s.count("err global: "), 0u);
  EXPECT_TRUE(s.solver->isEndTimeReached());
  EXPECT_TRUE(s.solver->getPointer2IDListOfResistingConstr()->empty());
}

TEST(SOL_StaticEquilibriumSolver_Newton, SvdNewtonRestoresTheNormalisation) {
  // From C = 4e-4 a full step leaves about C^2 / 4 = 4e-8, and a second one about 4e-16. The
  // tolerance of 1e-14 lies between these two, so exactly two iterations are needed.
  StaticSolver s("0, 0, 2", {{"Mode", "svd"}, {"EpsForNormOfConstraintResiduum", "1e-14"}});
  ASSERT_NE(s.solver->svdSystem, nullptr);
  EXPECT_EQ(s.solver->sparseSolver, nullptr);
  s.disturb();
  const double r[3] = {1, 2, 3};
  ASSERT_TRUE(s.solver->initialize()) << s.solver->errorText;
  ASSERT_TRUE(s.solver->solveNextStep());

  // dp = -C p / (2 |p|^2) per iteration: quadratic convergence, the direction of p kept
  EXPECT_NEAR(s.normalisation(), 0.0, 1e-14);
  EXPECT_NEAR(s.p()[0] / s.p()[3], 0.75, 1e-14);
  // Exact equality is meant: the minimum-norm solution gives a zero increment to unknowns without
  // an equation, so the position must not move by even a rounding error.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.solver->q.wholeVector->data[i], r[i]);
  EXPECT_NEAR(s.solver->lambda.wholeVector->data[0], 0.0, 1e-12);
  EXPECT_EQ(s.count("err global: "), 2u);
  // the first iteration takes the full step; the line shows the factor halved once
  const std::string status = s.m.status();
  const std::size_t begin = status.find("err global: ");
  const std::string line = status.substr(begin, status.find('\n', begin) - begin);
  const std::string tail = "   step: 5.000000e-01";
  // Compares the position of the last match with the place where the tail must begin, so the line
  // has to end with this text.
  EXPECT_EQ(line.rfind(tail), line.size() - tail.size()) << line;
  EXPECT_NE(line.find("   err states:0.000000e+00   err constr: "), std::string::npos) << line;
  EXPECT_EQ(s.count("WARNING"), 0u);
}

TEST(SOL_StaticEquilibriumSolver_Newton, IterationBudgetEndsACallWithoutBanner) {
  StaticSolver s("0, 0, 0", {{"Mode", "SVD"}, {"MaxNumberOfIterations", "1"}});
  s.disturb();
  ASSERT_TRUE(s.solver->initialize());
  // one iteration reaches |C| ~ 4e-8 < 1e-7, yet the budget ends the call
  EXPECT_FALSE(s.solver->solveNextStep());
  EXPECT_EQ(s.count("err global: "), 1u);
  EXPECT_EQ(s.count("ERROR"), 0u);
  EXPECT_EQ(s.solver->errorText, "");
  // The second call starts from the q that the first one reached. The residual is tested before an
  // iteration, so it succeeds and writes no further line.
  EXPECT_TRUE(s.solver->solveNextStep());
  EXPECT_EQ(s.count("err global: "), 1u);
  // Two calls at 0.1 each: the time moved on in the call that returned false as well.
  EXPECT_NEAR(s.solver->getCurrentTime(), 0.2, 1e-15);
}

TEST(SOL_StaticEquilibriumSolver_Newton, OneTrialPerIterationWarnsEachTime) {
  // The limit counts trials, so 1 allows the full step and no halving. The full step is good
  // enough here and the call succeeds in two iterations as with the default limit, but the warning
  // appears in both.
  StaticSolver s("0, 0, 0", {{"Mode", "svd"},
                             {"MaxNumberOfStepSizeReductions", "1"},
                             {"EpsForNormOfConstraintResiduum", "1e-14"}});
  s.disturb();
  ASSERT_TRUE(s.solver->initialize());
  EXPECT_TRUE(s.solver->solveNextStep());
  EXPECT_EQ(s.count("WARNING: Maximal number of step size reduction iteration reached!\n"),
            s.count("err global: "));
  EXPECT_EQ(s.count("err global: "), 2u);
}

TEST(SOL_StaticEquilibriumSolver_Newton, SingularJacobianInSparseMode) {
  StaticSolver s("0, 0, 0", {});
  ASSERT_NE(s.solver->sparseSolver, nullptr);
  // Without the disturbance no iteration would be needed, and the singular matrix would never be
  // factorised; the first test passes in this same mode for that reason.
  s.disturb();
  ASSERT_TRUE(s.solver->initialize());
  EXPECT_FALSE(s.solver->solveNextStep());
  const std::string message =
      "ERROR in SOL_StaticEquilibriumSolver_Newton: Solve system with SparseSolver not successful!";
  EXPECT_EQ(s.solver->errorText, message);
  EXPECT_NE(s.m.status().find("ERROR: Failed to solve system.\n" + message + "\n"),
            std::string::npos);
  EXPECT_FALSE(s.solver->isEndTimeReached());
}

TEST(SOL_StaticEquilibriumSolver_Newton, InconsistentStartIsRefused) {
  StaticSolver s("0, 0, 0", {{"Mode", "svd"}});
  // The other components are 0, so C = 1.1^2 - 1 = 0.21, far above the 4e-4 that disturb() gets
  // past the same check.
  s.p()[0] = 1.1;
  EXPECT_FALSE(s.solver->initialize());
  EXPECT_EQ(s.solver->errorText.find("Constraint equation C(q) is not fullfilled.\n"), 0u);
  EXPECT_FALSE(s.solver->isEndTimeReached());
}

TEST(SOL_StaticEquilibriumSolver_Newton, JacobianIsTheDerivativeOfTheResiduals) {
  StaticSolver s("0, 0, 2", {{"Mode", "svd"}});
  SOL_StaticEquilibriumSolver_Newton& solver = *s.solver;
  // Seven coordinates, then lambda. |p|^2 is 1.14 and lambda is not 0, so the point is no
  // equilibrium and the term 2 lambda on the diagonal of the Euler parameters shows in the
  // Jacobian; at lambda = 0 its absence would go unnoticed.
  const std::vector<double> x0 = {1, 2, 3, 0.7, -0.2, 0.5, 0.6, 0.35};
  // (q, lambda) -> (R, C) = -rhs
  auto residual = [&](const double* x, double* y) {
    std::copy(x, x + 7, solver.q.wholeVector->data);
    solver.lambda.wholeVector->data[0] = x[7];
    solver.updateResidualAndJacobian();
    for (int i = 0; i < 8; ++i) y[i] = -solver.rhs->data[i];
  };
  const std::vector<double> numeric = tvtest::centralJacobian(residual, x0, 8);
  std::vector<double> y(8);
  // The difference quotients leave the solver at a shifted point. This call brings rhs,
  // denseJacobian and forceNorm back to x0 before they are compared.
  residual(x0.data(), y.data());
  EXPECT_TRUE(tvtest::compareJacobian(solver.denseJacobian->data, numeric, 8, 8, 1e-8, 1e-9));
  // R = C_q^T lambda = 2 lambda p
  EXPECT_NEAR(y[3], 2 * 0.35 * 0.7, 1e-15);
  // The force norm covers the residuals of the coordinates without C: 2 * 0.35 * sqrt(1.14), about
  // 0.747.
  EXPECT_NEAR(solver.forceNorm, 2 * 0.35 * std::sqrt(0.7 * 0.7 + 0.04 + 0.25 + 0.36), 1e-15);
}

TEST(SOL_StaticEquilibriumSolver_Newton, IterationThatChangesNothingEndsTheCall) {
  // a tolerance below round-off: once a search leaves q and lambda as they were, every further
  // iteration would repeat it, up to a budget of a million iterations
  StaticSolver s("0, 0, 0", {{"Mode", "svd"},
                             {"MaxNumberOfIterations", "1000000"},
                             {"MaxNumberOfStepSizeReductions", "2000000000"},
                             {"EpsForNormOfConstraintResiduum", "1e-300"}});
  s.disturb();
  ASSERT_TRUE(s.solver->initialize());
  // The tolerance is never met, so the call reports false, yet this is no error: errorText stays
  // empty, as when the iteration budget runs out.
  EXPECT_FALSE(s.solver->solveNextStep());
  EXPECT_LE(s.count("err global: "), 10u);
  EXPECT_EQ(s.solver->errorText, "");
  EXPECT_NEAR(s.normalisation(), 0.0, 1e-15);
}

TEST(SOL_StaticEquilibriumSolver_Newton, ResidualThatIsNotFiniteStopsTheSolver) {
  StaticSolver s("0, 0, 0", {{"Mode", "svd"}});
  ASSERT_TRUE(s.solver->initialize());
  // Set after initialize(), so that the step and not the check of the initial state meets it. NaN
  // makes every ordered comparison false, so a plain comparison with the tolerance could not tell
  // it from a large residual.
  s.p()[0] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(s.solver->solveNextStep());
  const std::string message =
      "ERROR in SOL_StaticEquilibriumSolver_Newton: Residual is not finite!";
  EXPECT_EQ(s.solver->errorText, message);
  EXPECT_NE(s.m.status().find("ERROR: Failed to solve system.\n" + message + "\n"),
            std::string::npos);
  EXPECT_EQ(s.count("err global: "), 0u);
}
