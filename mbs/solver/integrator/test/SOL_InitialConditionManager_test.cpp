/*
 * Tests the step that makes a model's start state consistent: positions are checked against the
 * constraints, velocities are projected when they violate the constraints' time derivative, and
 * then accelerations and Lagrange multipliers are solved for. The fixture supplies one free body
 * whose Euler parameters or their rates a test may alter in place before it calls
 * computeInitialState. Results are compared with closed-form values and with the texts in the
 * status output. The last test instead compares the manager's assembled system matrix with one
 * that the model builds itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MBM_DenseSubVector.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "SOL_InitialConditionManager.h"
#include "SOL_TestModel.h"

// Consistent initial conditions of a free rigid body spinning about its principal z axis at
// omega = 2: p = (cos t, 0, 0, sin t), so p' = (0, 0, 0, 1) and p'' = -p at t = 0.
namespace {

// m is declared first because the vectors are built from its model. Members are constructed in
// declaration order and destroyed in reverse, so the model outlives the vectors.
struct InitialState : ::testing::Test {
  InitialState()
      : m(rigidBody("1")),
        q(m.model.get()),
        qd(m.model.get()),
        qdd(m.model.get()),
        lambda(m.model.get()) {
    m.model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    // Known zeros let a test tell a refused computation, which leaves them in place, from a
    // successful one, which writes -1 to entry 3 of qdd.
    qdd.wholeVector->setAllValues(0.0);
    lambda.wholeVector->setAllValues(0.0);
  }
  // Points into the storage of q, so writing through it changes the state handed to the manager.
  // Index 0 is the single body.
  double* p() { return q.rotationalViews[0]->data; }
  double* pd() { return qd.rotationalViews[0]->data; }

  SOL_TestModel m;
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda;
};

double dot4(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// body-fixed angular velocity 2 Gbar(p) p'
void omegaBar(const double* p, const double* pd, double* w) {
  // Each row is orthogonal to p, so adding a multiple of p to pd leaves w unchanged; the
  // projection test relies on this. For p = (1, 0, 0, 0) and pd = (0, 0, 0, 1) the rows give w =
  // (0, 0, 2), the fixture's spin.
  w[0] = 2 * (-p[1] * pd[0] + p[0] * pd[1] + p[3] * pd[2] - p[2] * pd[3]);
  w[1] = 2 * (-p[2] * pd[0] - p[3] * pd[1] + p[0] * pd[2] + p[1] * pd[3]);
  w[2] = 2 * (-p[3] * pd[0] + p[2] * pd[1] - p[1] * pd[2] + p[0] * pd[3]);
}

}  // namespace

TEST_F(InitialState, AccelerationsOfTheTorqueFreeSpin) {
  SOL_InitialConditionManager manager(m.model.get(), m.output->statusOutput);
  ASSERT_EQ(manager.errorText, "");
  EXPECT_EQ(manager.getClassName(), "SOL_InitialConditionManager");
  ASSERT_TRUE(manager.computeInitialState(&q, &qd, &qdd, &lambda)) << manager.errorText;

  // Entries 0 to 2 are the translation, which no force accelerates; entries 3 to 6 are p''.
  // Differentiating |p|^2 = 1 twice gives p.p'' = -p'.p' = -1, hence the -1 in entry 3.
  const double expected[7] = {0, 0, 0, -1, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(qdd.wholeVector->data[i], expected[i], 1e-10) << i;
  // q is read only; tangent velocities need no projection
  EXPECT_EQ(q.wholeVector->data[0], 1.0);
  EXPECT_EQ(pd()[3], 1.0);
  const std::string status = m.status();
  EXPECT_EQ(status.find(" + INFO: do velocity projection iteration"), std::string::npos);
  const std::string lines[] = {
      "*************************************\n\n",
      "Checking if the system is overconstrained ...\n",
      "Correct: The system is not overconstrained!\n",
      "Checking the constraint equation C(q)=0 ...\n", "Constraint equation is fulfilled!\n",
      "Checking the first time derivative of the constraint (Cq*qd = 0) ...\n",
      "First time derivative of constraint equations is fulfilled!\n",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one text over two lines
      "Computing the acceleration and the Lagrange multipliers for the given initial conditions "
      "...\n",
      "The acceleration and the Lagrange multipliers have been successfully computed for the given "
      "initial conditions!\n"};
  std::size_t at = 0;
  // Each search starts where the previous text was found, so the texts must appear in this order,
  // with other output allowed in between.
  for (const std::string& line : lines) {
    at = status.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
}

TEST_F(InitialState, ProjectsTheVelocityOfANonNormalisedEulerParameterState) {
  // |p|^2 - 1 = 4e-4 passes the position check; p' gets a part along p
  const double s = std::sqrt(1.0004);
  const double p0[4] = {0.6 * s, 0.0, 0.0, 0.8 * s};
  for (int i = 0; i < 4; ++i) p()[i] = p0[i];
  // The tangent is orthogonal to p0 (-0.8 * 0.6 + 0.6 * 0.8 = 0), so the violation comes from the
  // 0.25 p0 part alone: 2 p.p' = 2 * 0.25 * 1.0004 = 0.5002. The projection has to remove just
  // that part.
  const double tangent[4] = {-0.8, 0.3, -0.1, 0.6};
  for (int i = 0; i < 4; ++i) pd()[i] = tangent[i] + 0.25 * p0[i];
  // Taken before the call because the manager corrects qd in place.
  double omegaBefore[3];
  omegaBar(p(), pd(), omegaBefore);

  SOL_InitialConditionManager manager(m.model.get(), m.output->statusOutput);
  ASSERT_TRUE(manager.computeInitialState(&q, &qd, &qdd, &lambda)) << manager.errorText;

  // C_q qd = 2 p.p' = 0; the least mass-weighted correction is along p, which M maps to 0,
  // so the angular velocity and the translational velocity stay
  EXPECT_NEAR(dot4(p(), pd()), 0.0, 1e-12);
  double omegaAfter[3];
  omegaBar(p(), pd(), omegaAfter);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(omegaAfter[i], omegaBefore[i], 1e-12) << i;
  // Compared exactly: the correction may have no translational part, and the slightly non-unit p
  // must stay as given instead of being normalised.
  EXPECT_EQ(qd.translationalViews[0]->data[0], 4.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p()[i], p0[i]);
  const std::string status = m.status();
  const std::string info = " + INFO: do velocity projection iteration";
  EXPECT_NE(status.find(info), std::string::npos);
  // First and last occurrence coincide, so a single projection iteration was enough; the velocity
  // constraint is linear in qd.
  EXPECT_EQ(status.find(info), status.rfind(info));
}

TEST_F(InitialState, PositionsThatViolateTheConstraintAreRefused) {
  // The other three parameters are 0, so |p|^2 - 1 = 0.0011, just above the bound of 0.001 that
  // the 4e-4 of the projection test stays under.
  p()[0] = std::sqrt(1.0011);
  SOL_InitialConditionManager manager(m.model.get(), m.output->statusOutput);
  EXPECT_FALSE(manager.computeInitialState(&q, &qd, &qdd, &lambda));
  const std::string text =
      "Constraint equation C(q) is not fullfilled.\n"
      "WARNING: The norm of the constraint vector at velocity level for the inner constraint is "
      "not zero with body index: \n"
      "0 since the norm = 0.0011\n";
  EXPECT_EQ(manager.errorText, text);
  EXPECT_NE(m.status().find("\n*************************************\n"
                            "ERROR: Failed to compute initial conditions.\n" +
                            text +
                            "\n"
                            "Computation will be terminated!\n"
                            "*************************************\n\n"),
            std::string::npos);
  // nothing written
  EXPECT_EQ(qdd.wholeVector->data[3], 0.0);
  EXPECT_EQ(p()[0], std::sqrt(1.0011));
}

TEST_F(InitialState, ConstraintNormsAboveTheBoundAreListed) {
  SOL_InitialConditionManager manager(m.model.get(), m.output->statusOutput);
  MBS_ModelConstraintDofVector r(m.model.get());
  const struct {
    // The value goes into the body's inner constraint row. The bound is exclusive, so 0.001 itself
    // passes; the sign is dropped, and the norm is printed with six significant digits, so
    // -12345.678 is reported as 12345.7.
    double value;
    const char* text;
  } cases[] = {{0.001, ""},
               {-0.001, ""},
               {0.0011,
                "WARNING: The norm of the constraint vector at velocity level for the inner "
                "constraint is not zero with body index: \n0 since the norm = 0.0011\n"},
               {-12345.678,
                "WARNING: The norm of the constraint vector at velocity level for the inner "
                "constraint is not zero with body index: \n0 since the norm = 12345.7\n"}};
  for (const auto& c : cases) {
    r.wholeVector->data[0] = c.value;
    EXPECT_EQ(manager.checkConstraintNorms(&r), c.text) << c.value;
  }
}

TEST(SOL_InitialConditionManager, AModelThatCannotBuildItsMatricesFails) {
  // the plain model interface builds no global matrix
  SOL_TestModel m(rigidBody("1"));
  MBS_Model plain(nullptr, m.output.get());
  SOL_InitialConditionManager manager(&plain, m.output->statusOutput);
  // The constructor already records the failure. computeInitialState must then return false, here
  // even with vectors built without a model, and still print the error banner.
  EXPECT_NE(manager.errorText, "");
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda;
  EXPECT_FALSE(manager.computeInitialState(&q, &qd, &qdd, &lambda));
  EXPECT_NE(m.status().find("ERROR: Failed to compute initial conditions."), std::string::npos);
}

TEST(SOL_InitialConditionManager, AugmentedMatrixIsTheModelsMatrixOfItsThreeKinds) {
  // two links on a spherical and a revolute joint, one to the ground, and a free body: inner and
  // external rows, pieces of one and of two bodies
  const std::string chain =
      "Body Rigid_EulerParameter_PAI\nBodyName = L1\nBodyID = 1\nMass = 1\n"
      "Inertia = 0.01, 0.08, 0.08\nLocationCenterMass = 1, 0.2, 0\n"
      "OrientationPAI = 1, 0, 0, 0, 1, 0, 0, 0, 1\nInitialVelocityVector = 0, 0, 0\n"
      "InitialOmegaVector = 0, 0, 0\nEndBody\n"
      "Body Rigid_EulerParameter_PAI\nBodyName = L2\nBodyID = 2\nMass = 3\n"
      "Inertia = 0.02, 0.05, 0.07\nLocationCenterMass = 2, 0, 0\n"
      "OrientationPAI = 0, 1, 0, -1, 0, 0, 0, 0, 1\nInitialVelocityVector = 0, 0, 0\n"
      "InitialOmegaVector = 0, 0, 0\nEndBody\n"
      "Constraint Generic\nConstraintID = J1\nBodyIDs = 1, 0\nLocation = 0.5, 0.1, 0\n"
      "dxFixed = yes\ndyFixed = yes\ndzFixed = yes\nEndConstraint\n"
      "Constraint Generic\nConstraintID = J2\nBodyIDs = 2, 1\nLocation = 1.5, 0.1, 0\n"
      "dxFixed = yes\ndyFixed = yes\ndzFixed = yes\naxFixed = yes\nayFixed = yes\n"
      "EndConstraint\n" +
      rigidBody("3") +
      "Force Gravity\nForceID = g\nGravityAccVector = 0, 0, -9.81\nEndForce\n";
  // The manager either gets no constraint Jacobian (cq null) and provides its own, or works with
  // the one passed in. The assembled matrix has to match the reference in both runs.
  for (const bool shared : {false, true}) {
    SOL_TestModel m(chain);
    MBS_Model* model = m.model.get();
    MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
    MBS_ModelConstraintDofVector lambda(model);
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    std::vector<unsigned> cqKind = {MBS_Kind_Cq}, zero = {0};
    std::vector<double> one = {1.0};
    // The test keeps ownership: the manager receives only the raw pointer, and cq is declared
    // before it so that the matrix is still alive when the manager is destroyed.
    std::unique_ptr<MBS_GlobalModelMatrix> cq(
        shared ? model->createModelRelatedMatrix(1, 1, &cqKind, &zero, &zero, &one, false)
               : nullptr);
    ASSERT_EQ(cq != nullptr, shared);
    SOL_InitialConditionManager manager(model, m.output->statusOutput, cq.get());
    ASSERT_EQ(manager.errorText, "");
    ASSERT_TRUE(manager.computeInitialState(&q, &qd, &qdd, &lambda)) << manager.errorText;
    EXPECT_EQ(manager.constraintJacobian == cq.get(), shared);

    // Entry i of the lists places kinds[i] at block (rows[i], cols[i]): the mass matrix at (0, 0),
    // CqT at (0, 1) and Cq at (1, 0). Block (1, 1) gets no piece.
    std::vector<unsigned> kinds = {MBS_Kind_MassMatrix, MBS_Kind_CqT, MBS_Kind_Cq};
    std::vector<unsigned> rows = {0, 0, 1}, cols = {0, 1, 0};
    std::vector<double> scalings = {1.0, 1.0, 1.0};
    std::unique_ptr<MBS_GlobalModelMatrix> reference(
        model->createModelRelatedMatrix(2, 2, &kinds, &rows, &cols, &scalings, false));
    ASSERT_NE(reference, nullptr);
    // update() is passed no state, so the reference is filled from what the model holds after
    // computeInitialState; updating it before that call could compare matrices of different
    // states.
    reference->update();
    const MBM_SparseMat_CSR3& a = *manager.augmentedSparse;
    const MBM_SparseMat_CSR3& b = *reference->getPointerToSparseJacobian();
    // Sizes and non-zero counts are asserted first because they set the lengths of the memcmp
    // calls, which could otherwise read past the end of the smaller array.
    ASSERT_EQ(a.numRows, b.numRows);
    ASSERT_EQ(a.numCols, b.numCols);
    ASSERT_EQ(a.nnz, b.nnz);
    EXPECT_EQ(std::memcmp(a.rowStart, b.rowStart, (a.numRows + 1) * sizeof(int)), 0);
    EXPECT_EQ(std::memcmp(a.columnIndex, b.columnIndex, a.nnz * sizeof(int)), 0);
    // bit for bit, the signs of zeros included
    EXPECT_EQ(std::memcmp(a.values, b.values, a.nnz * sizeof(double)), 0);
  }
}
