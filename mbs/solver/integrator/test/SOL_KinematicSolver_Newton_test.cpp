/*
 * Tests a solver that fulfils the constraints by Newton iteration, with one correction of q per
 * solveNextStep call, which returns true once the weighted convergence measure is small enough.
 * Two tests run it on a real rigid body: they copy the initial data, disturb the Euler parameters
 * and call initialize before stepping. The others need only row counts and constraint names, so
 * they use a small model class that answers those queries, and check the overconstraint decision
 * and the choice of resisting constraints. That class yields no system matrix, so errorText is set
 * there even when the counts are fine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBS_Model.h"
#include "SOL_KinematicSolver_Newton.h"
#include "SOL_TestModel.h"

namespace {

// A model interface of one rigid body and external constraints of the given row counts,
// with the identifiers "c0", "c1", ...; it builds no global matrix.
class ConstraintCountModel : public MBS_Model {
 public:
  ConstraintCountModel(IO_OutputManager* output, std::vector<unsigned> rows)
      : MBS_Model(nullptr, output), rows(std::move(rows)) {
    // Seven coordinates and one inner row match three translations and four Euler parameters with
    // their normalisation. Rows {2, 1, 1} add 4 external rows, which makes 12 in all.
    numOfPhysicalDof = 7;
    numOfInnerConstraintDof = 1;
    // The parameter rows hides the member and has already been moved from, so the sum has to read
    // this->rows.
    numOfExternalConstraintDof = std::accumulate(this->rows.begin(), this->rows.end(), 0u);
    numOfAllDof = numOfPhysicalDof + numOfInnerConstraintDof + numOfExternalConstraintDof;
  }
  unsigned getNumOfBodies() const override { return 1; }
  unsigned getNumOfTransDofOfBody(unsigned) const override { return 3; }
  unsigned getNumOfRotDofOfBody(unsigned) const override { return 4; }
  unsigned getNumOfInnerConstraintDofOfBody(unsigned) const override { return 1; }
  unsigned getNumOfExternalConstraints() const override { return rows.size(); }
  // An index past the end gives 0 rows here and an empty name in getConstraintID, instead of a
  // read outside the vector.
  unsigned getNumOfConstraintDofOfConstraint(unsigned i) const override {
    return i < rows.size() ? rows[i] : 0;
  }
  std::string getConstraintID(unsigned i) const override {
    return i < rows.size() ? "c" + std::to_string(i) : "";
  }
  std::vector<unsigned> rows;
};

std::vector<std::pair<std::string, std::string>> keys(const std::string& eps,
                                                      const std::string& scaleQ,
                                                      const std::string& scaleC) {
  return {{"EpsForNormOfPhysicalAndConstraintDOFs", eps},
          {"ScaleNormQDelta", scaleQ},
          {"ScaleNormC", scaleC}};
}

}  // namespace

// Without actors A-bar is the identity and B-bar 0, so each call is one Newton step on the
// normalisation: dq = -C p / (2 |p|^2), translations untouched.
TEST(SOL_KinematicSolver_Newton, NormalisesTheEulerParameters) {
  SOL_TestModel m(rigidBody("1"));
  std::unique_ptr<SOL_Solver> solver(SOL_Solver::makeSolver(
      m.model.get(), m.solverBlock("Newton", keys("1e-12", "1", "1")), m.output.get(), nullptr));
  ASSERT_EQ(solver->errorText, "");
  EXPECT_NE(m.status().find("Checking if the system is overconstrained ...\nCorrect: The system is "
                            "not overconstrained!\n"),
            std::string::npos);
  m.model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
  double* p = solver->q.rotationalViews[0]->data;
  // With p[2] = 0.5 this gives |p|^2 = 1.44 + 0.25 = 1.69, so C = 0.69. The first step scales p by
  // 1 - 0.69 / 3.38, about 0.796, taking |p| from 1.3 to about 1.035. Corrections along p keep the
  // ratio 1.2 / 0.5 = 2.4.
  p[0] = 1.2;
  p[2] = 0.5;
  ASSERT_TRUE(solver->initialize());
  EXPECT_NE(m.status().find("*************************************\nSimulation monitoring ...\n"),
            std::string::npos);

  // Starts at 1 because the converging call ends the loop without being counted in its body. The
  // limit of 20 keeps a solver that does not converge from hanging the test.
  int calls = 1;
  while (!solver->solveNextStep() && calls < 20) ++calls;
  EXPECT_LT(calls, 10);
  EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3], 1.0, 1e-14);
  EXPECT_NEAR(p[0] / p[2], 2.4, 1e-12);
  EXPECT_EQ(solver->q.wholeVector->data[1], 2.0);
  EXPECT_EQ(solver->qd.wholeVector->data[0], 4.0);
  // Time advances by 1 per converged solution, not per Newton call: several calls were needed to
  // get here.
  EXPECT_EQ(solver->getCurrentTime(), 1.0);
  // converged again at once
  EXPECT_TRUE(solver->solveNextStep());
  EXPECT_EQ(solver->getCurrentTime(), 2.0);
  EXPECT_TRUE(solver->isEndTimeReached());
  EXPECT_TRUE(solver->getPointer2IDListOfResistingConstr()->empty());
}

TEST(SOL_KinematicSolver_Newton, WeightsOfTheConvergenceMeasure) {
  const struct {
    // The first call corrects by |dq| = 0.21 / 2.2, far above the tolerance of 1e-8, so either
    // norm with weight 1 prevents convergence. Weight 1e-9 reduces C = 0.21 to about 2e-10, which
    // passes.
    const char* scaleQ;
    const char* scaleC;
    bool firstCallConverges;
  } cases[] = {{"0", "0", true}, {"1", "0", false}, {"0", "1", false}, {"0", "1e-9", true}};
  for (const auto& c : cases) {
    SOL_TestModel m(rigidBody("1"));
    std::unique_ptr<SOL_KinematicSolver_Newton> solver(
        static_cast<SOL_KinematicSolver_Newton*>(SOL_Solver::makeSolver(
            m.model.get(), m.solverBlock("Newton", keys("1e-8", c.scaleQ, c.scaleC)),
            m.output.get(), nullptr)));
    m.model->copyInitialDataIntoPhysicalDofVector(&solver->q, &solver->qd);
    solver->q.rotationalViews[0]->data[0] = 1.1;
    ASSERT_TRUE(solver->initialize());
    EXPECT_EQ(solver->solveNextStep(), c.firstCallConverges) << c.scaleQ << " " << c.scaleC;
    // C before the correction: 1.1^2 - 1
    EXPECT_NEAR(solver->normOfC, 0.21, 1e-14);
    // Both norms are stored without their weights, so the same values hold in all four cases.
    EXPECT_NEAR(solver->normOfQDelta, 0.21 / 2.2, 1e-14);
  }
}

TEST(SOL_KinematicSolver_Newton, ResistingConstraintsFromTheMultipliers) {
  const struct {
    std::vector<unsigned> rows;
    // One multiplier per external row; the inner row has no entry. Magnitudes count, not signs: in
    // the second case (1 + 50 + 2 + 60 + 3 + 55) / 6 = 28.5.
    std::vector<double> x;
    std::vector<std::string> ids;
  } cases[] = {
      // mean 20.75; candidates 30, 40; the first candidate is never scanned
      {{1, 1, 1, 1}, {5, 30, 40, 8}, {"c2"}},
      // mean 28.5; candidates rows 1, 3, 5; largest row 3, the scan finds row 5
      {{1, 1, 1, 1, 1, 1}, {1, -50, 2, 60, 3, -55}, {"c3", "c5"}},
      {{1, 1, 1}, {9, -9.5, 3}, {}},
      // a single row equals its mean: no candidate
      {{1}, {50}, {}},
      // mean 10 is not above 10
      {{1, 1}, {0, 20}, {}},
      // rows 0 and 1 belong to c0: the second candidate has the same constraint
      {{2, 1}, {40, 45, 1}, {"c0"}},
      // rows 2 and 3 belong to c1 and c2, not to the constraints of those positions
      {{2, 1, 1}, {0, 1, 60, 30}, {"c1", "c2"}},
  };
  for (const auto& c : cases) {
    SOL_TestModel m(rigidBody("1"));
    ConstraintCountModel model(m.output.get(), c.rows);
    SOL_KinematicSolver_Newton solver(&model, m.solverBlock("Newton", keys("1", "1", "1")),
                                      m.output.get());
    // An overconstrained solver would list all constraints whatever the multipliers are, so the
    // cases keep to at most 6 external rows.
    ASSERT_FALSE(solver.isOverconstrained);
    // A leftover entry shows that the list is replaced, also in the cases that expect it to be
    // empty.
    solver.resistingConstraintIDs = {"stale"};
    solver.findResistingConstraints(c.x.data());
    EXPECT_EQ(solver.resistingConstraintIDs, c.ids) << c.x[0];
  }
}

TEST(SOL_KinematicSolver_Newton, DofCountDecidesOverconstraint) {
  SOL_TestModel m(rigidBody("1"));
  {
    // 7 physical dof, 1 inner row, 6 external rows: dof 0
    ConstraintCountModel model(m.output.get(), std::vector<unsigned>(6, 1));
    SOL_KinematicSolver_Newton solver(&model, m.solverBlock("Newton", keys("1", "1", "1")),
                                      m.output.get());
    EXPECT_FALSE(solver.isOverconstrained);
    // Searched for instead of comparing errorText with an empty string, because the missing system
    // matrix leaves its own message there.
    EXPECT_EQ(solver.errorText.find("ERROR: System is overconstrainted"), std::string::npos);
  }
  // 3 + 2 + 2 = 7 external rows and 1 inner row stand against 7 coordinates, so one row is
  // surplus.
  ConstraintCountModel model(m.output.get(), {3, 2, 2});
  SOL_KinematicSolver_Newton solver(&model, m.solverBlock("Newton", keys("1", "1", "1")),
                                    m.output.get());
  EXPECT_TRUE(solver.isOverconstrained);
  EXPECT_NE(solver.errorText.find("ERROR: System is overconstrainted"), std::string::npos);
  EXPECT_NE(m.status().find("\n*************************************\n"
                            "ERROR: Failed to compute initial conditions.\n"
                            "ERROR: System is overconstrainted\n"
                            "Computation will be terminated!\n"
                            "*************************************\n\n"
                            "\nERROR: 1 constraint row is surplus: 7 constraint rows and 1 "
                            "Euler-parameter row for 7 coordinates of the bodies; free at least "
                            "1 row.\n"),
            std::string::npos)
      << m.status();
  // Zero multipliers give no candidate by the mean rule, so the full list expected below can come
  // only from the overconstrained state.
  const double x[7] = {0, 0, 0, 0, 0, 0, 0};
  solver.findResistingConstraints(x);
  EXPECT_EQ(solver.resistingConstraintIDs, (std::vector<std::string>{"c0", "c1", "c2"}));
  EXPECT_FALSE(solver.isEndTimeReached());
}

TEST(SOL_KinematicSolver_Newton, WithoutSystemMatrixNothingIsSolved) {
  SOL_TestModel m(rigidBody("1"));
  // Without external rows the system is not overconstrained, which leaves the missing matrix as
  // the cause of the error.
  ConstraintCountModel model(m.output.get(), {});
  SOL_KinematicSolver_Newton solver(&model, m.solverBlock("Newton", keys("1", "1", "1")),
                                    m.output.get());
  EXPECT_NE(solver.errorText, "");
  EXPECT_FALSE(solver.solveNextStep());
}
