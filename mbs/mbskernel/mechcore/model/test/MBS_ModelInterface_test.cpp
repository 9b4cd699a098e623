/*
 * Runs the model's force, constraint and Jacobian operations on small rigid-body models and
 * compares them with hand-worked numbers, finite differences or a second evaluation path. The
 * usual sequence is to set q and qd, call updateMatricesForEquationOfMotion, and then ask for
 * forces, which are built from the matrices the bodies hold since that update. Changing q or qd
 * without a new update would therefore mix two states. The fixture shares its state and result
 * vectors among the steps of a test, and results are copied out where they are needed after the
 * next call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_DenseStandAloneVector.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Body.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "TV_FiniteDifference.h"

// The model interface over rigid bodies with mass 2 and principal inertia (1, 2, 3), checked
// against hand-computed values and central differences.
namespace {

// Returns a copy, so a result can still be compared after the model has overwritten the vector.
std::vector<double> values(const MBM_DenseVector* v) {
  return std::vector<double>(v->data, v->data + v->size);
}

// Copies x.size() entries without a check, so v must be at least that long.
void setValues(MBM_DenseVector* v, const std::vector<double>& x) {
  std::copy(x.begin(), x.end(), v->data);
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected,
                double tolerance) {
  // The size check guards the indexing below. A failed ASSERT leaves this helper only; the calling
  // test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
}

// Body 0 is an ordinary rigid body, body 1 has zero mass, and body 2 switches the velocity inertia
// forces off in the Jacobian. The tests address them by these indices.
class ModelInterface : public ::testing::Test {
 protected:
  ModelInterface()
      : built(rigidBodyBlock("Body_A", "1") + rigidBodyBlock("Body_Z", "2", "0", "0, 0, 0") +
              rigidBodyBlock("Body_N", "3", "2.0", "0, 0, 0",
                             "RegardVelocityInertiaForcesInsideJacobian = no\n")),
        model(built.internal()),
        q(model),
        qd(model),
        qdd(model),
        out(model),
        c(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    // The call above fills positions and velocities only, so the accelerations are zeroed by hand.
    std::fill(qdd.wholeVector->data, qdd.wholeVector->data + qdd.getNumOfDof(), 0.0);
  }

  // Members are initialized in this order: the model pointer is taken from built, and the vectors
  // take their sizes from the model.
  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_ModelPhysicalDofVector q, qd, qdd, out;
  MBS_ModelConstraintDofVector c;
};

}  // namespace

TEST_F(ModelInterface, CountsAndInitialState) {
  ASSERT_EQ(model->getNumOfBodies(), 3u);
  EXPECT_TRUE(model->errorString.empty()) << model->errorString;
  // Three bodies with 3 translations and 4 Euler parameters each, and one normalization row per
  // body.
  EXPECT_EQ(model->getNumOfPhysicalDof(), 21u);
  EXPECT_EQ(model->getNumOfInnerConstraintDof(), 3u);
  EXPECT_EQ(model->getNumOfFlexBodies(), 0u);
  // Body_Z counts because of its zero mass, although its block still gives the inertia 1, 2, 3.
  EXPECT_EQ(model->getNumOfZeroInertiaRigidBodies(), 1u);
  EXPECT_EQ(model->getNumOfRotDofOfBody(2), 4u);
  EXPECT_EQ(model->getNumOfFlexDofOfBody(2), 0u);
  // Index 3 is one past the last body and answers 0.
  EXPECT_EQ(model->getNumOfRotDofOfBody(3), 0u);

  // identity orientation: e = (1, 0, 0, 0); omega = (0, 0, 2) = 2 Gbar(e) ed gives ed = e3
  expectNear(values(q.bodyViews[0]), {1, 2, 3, 1, 0, 0, 0}, 1e-15);
  expectNear(values(qd.bodyViews[0]), {4, 5, 6, 0, 0, 0, 1}, 1e-15);
}

TEST_F(ModelInterface, MassMatrixTimesVector) {
  // rotate body 0 by 120 degrees about (1, 1, 1): e = (1/2, 1/2, 1/2, 1/2)
  setValues(q.rotationalViews[0], {0.5, 0.5, 0.5, 0.5});
  // The update must come after setting e: getAccInertiaForces receives only x and takes the
  // orientation from the bodies' matrices.
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  MBS_ModelPhysicalDofVector x(model);
  std::fill(x.wholeVector->data, x.wholeVector->data + x.getNumOfDof(), 0.0);
  setValues(x.bodyViews[0], {1, -1, 2, 1, 0, 0, 0});
  model->getAccInertiaForces(&x, &out);

  // M_tt = m I; M_rr = B^T J B, B = 2 Gbar(e) with rows (-1, 1, 1, -1), (-1, -1, 1, 1),
  // (-1, 1, -1, 1): B x_r = (-1, -1, -1), J B x_r = (-1, -2, -3), B^T J B x_r = (6, -2, 0, -4)
  const std::vector<double> expected = {2, -2, 4, 6, -2, 0, -4};
  expectNear(values(out.bodyViews[0]), expected, 1e-12);
}

TEST_F(ModelInterface, InnerConstraintRows) {
  // The row is e . e - 1 - normalizationOffset, which is zero for the unit e of the initial state.
  model->getAndUpdateConstraints(0.0, &q, &qd, &qdd, &c);
  EXPECT_NEAR(c.innerViews[0]->data[0], 0.0, 1e-15);

  // an initial norm of 1.0002 leaves the offset 0.0002: zero there, -0.0002 at unit norm
  model->bodies[0]->normalizationOffset = 0.0002;
  setValues(q.rotationalViews[0], {std::sqrt(1.0002), 0, 0, 0});
  model->getAndUpdateConstraints(0.0, &q, &qd, &qdd, &c);
  EXPECT_NEAR(c.innerViews[0]->data[0], 0.0, 1e-15);
  setValues(q.rotationalViews[0], {0.5, 0.5, 0.5, 0.5});
  model->getAndUpdateConstraints(0.0, &q, &qd, &qdd, &c);
  EXPECT_NEAR(c.innerViews[0]->data[0], -0.0002, 1e-15);

  // the same rows, bit for bit, from a position vector of another layout (modes on body 0)
  setValues(q.rotationalViews[1], {0.9, 0.1, -0.2, 0.3});
  setValues(q.rotationalViews[2], {0.1, 0.7, 0.4, -0.6});
  model->getAndUpdateConstraints(0.0, &q, &qd, &qdd, &c);
  // For the values above, e . e is 0.95 for body 1 and 1.02 for body 2, so these rows are about
  // -0.05 and 0.02. The nonzero check keeps the comparison below from passing on zeros alone.
  const std::vector<double> rows = values(c.innerView);
  EXPECT_NE(rows[1], 0.0);
  // With two modes on body 0, the rotation of body 1 starts at 9 + 3 = 12 instead of 10, so the
  // rows agree only if e is reached through the views and not through the model's own offsets.
  MBS_ModelPhysicalDofVector wide({3, 3, 3}, {4, 4, 4}, {2, 0, 0});
  for (unsigned b = 0; b < 3; ++b) setValues(wide.rotationalViews[b], values(q.rotationalViews[b]));
  // Cleared so that rows left from the previous call cannot satisfy the comparison.
  std::fill(c.wholeVector->data, c.wholeVector->data + c.getNumOfConstraints(), 0.0);
  model->getAndUpdateConstraints(0.0, &wide, &qd, &qdd, &c);
  EXPECT_EQ(values(c.innerView), rows);

  // C_q^T lambda = 2 e lambda on the Euler-parameter rows; C_q-dot qd = 2 ed . ed
  setValues(qd.rotationalViews[0], {0, 0.5, 0.5, 0});
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  std::fill(c.wholeVector->data, c.wholeVector->data + c.getNumOfConstraints(), 0.0);
  // Body 0 still has e = (1/2, 1/2, 1/2, 1/2), so each rotational entry is 2 * 1/2 * 3 = 3. The
  // other multipliers are zero, hence the exact zeros for body 1.
  c.innerViews[0]->data[0] = 3.0;
  model->getConstraintForces(&c, &out);
  expectNear(values(out.bodyViews[0]), {0, 0, 0, 3, 3, 3, 3}, 1e-14);
  expectNear(values(out.bodyViews[1]), {0, 0, 0, 0, 0, 0, 0}, 0.0);

  model->getCqdT_Mult_Qd(&q, &qd, &qdd, &c);
  // 2 ed . ed = 2 (1/4 + 1/4) = 1.
  EXPECT_NEAR(c.innerViews[0]->data[0], 1.0, 1e-14);
}

TEST_F(ModelInterface, VelocityInertiaForcesAndTheirJacobianProduct) {
  // body-fixed omega = 2 Gbar(e) ed = (1, 1, 0) at e = (1, 0, 0, 0) for ed = (0, 1/2, 1/2, 0);
  // Qv_r = -B^T (omega x J omega) = -B^T (0, 0, 1) = (0, 0, 0, -2)
  setValues(qd.rotationalViews[0], {0, 0.5, 0.5, 0});
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  model->getVelInertiaForces(&q, &qd, &out);
  expectNear(values(out.bodyViews[0]), {0, 0, 0, 0, 0, 0, -2}, 1e-14);

  // out = (dQv/dq)^T w against central differences of w . Qv(q), at a general state
  setValues(q.rotationalViews[0], {0.8, 0.1, -0.3, 0.5});
  setValues(qd.rotationalViews[0], {0.2, -0.4, 0.7, 0.3});
  const std::vector<double> w = {0.3, -0.2, 0.5, 1.0, -0.7, 0.4, 0.9};
  // Evaluates w . Qv as one scalar function of body 0's seven coordinates. Each call overwrites q,
  // out and the bodies' matrices.
  auto wDotQv = [&](const double* x, double* y) {
    setValues(q.bodyViews[0], std::vector<double>(x, x + 7));
    model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
    model->getVelInertiaForces(&q, &qd, &out);
    y[0] = 0.0;
    for (unsigned i = 0; i < 7; ++i) y[0] += w[i] * out.bodyViews[0]->data[i];
  };
  const std::vector<double> q0 = values(q.bodyViews[0]);
  const std::vector<double> gradient = tvtest::centralJacobian(wDotQv, q0, 1);

  // The differences leave q and the matrices at a shifted point, so both are brought back to q0
  // before the Jacobian matrices are built.
  setValues(q.bodyViews[0], q0);
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  model->updateMatricesForJacobian(0.0, &q, &qd, &qdd, &c);
  MBS_ModelPhysicalDofVector wv(model);
  // Zero weights on the other bodies confine the product to body 0, the only one varied above.
  std::fill(wv.wholeVector->data, wv.wholeVector->data + wv.getNumOfDof(), 0.0);
  setValues(wv.bodyViews[0], w);
  model->getVelInertiaForcesDqTimesW(&wv, &out);
  // The tolerance is wider than in the hand-worked checks because the reference carries the
  // truncation and rounding error of the differences.
  expectNear(values(out.bodyViews[0]), gradient, 1e-8);
}

TEST_F(ModelInterface, JacobianUpdateHonoursTheVelocityInertiaFlag) {
  setValues(qd.rotationalViews[1], {0.2, -0.4, 0.7, 0.3});
  setValues(qd.rotationalViews[2], {0.2, -0.4, 0.7, 0.3});
  model->updateMatricesForEquationOfMotion(0.0, &q, &qd, &qdd);
  MBM_DenseStandAloneMatrix* kept = model->bodies[2]->Qvv_q->blocks[1][1];
  MBM_DenseStandAloneMatrix* updated = model->bodies[0]->Qvv_q->blocks[1][1];
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(updated, nullptr);
  // 42 is a marker: it survives in body 2, whose flag skips the recomputation, and is replaced in
  // body 0.
  kept->data[0] = 42.0;
  updated->data[5] = 42.0;
  model->updateMatricesForJacobian(0.0, &q, &qd, &qdd, &c);
  EXPECT_EQ(kept->data[0], 42.0);
  EXPECT_NE(updated->data[5], 42.0);
}

TEST_F(ModelInterface, StateRowsOfTheResultFile) {
  setValues(q.rotationalViews[0], {0.5, 0.5, 0.5, 0.5});
  // Filled with -1, so an entry that is not written shows up. A row holds 3 position values and
  // then the 9 entries of the rotation matrix, column by column.
  std::vector<double> row0(12, -1.0), row1(12, -1.0);
  std::vector<double*> rows = {row0.data(), row1.data()};
  model->getCurrentStateResultFileBlock(&q, &rows);
  // A of e = (1/2, 1/2, 1/2, 1/2) maps x to y, y to z, z to x; columns (0,1,0), (0,0,1), (1,0,0)
  expectNear(row0, {1, 2, 3, 0, 1, 0, 0, 0, 1, 1, 0, 0}, 1e-15);
  expectNear(row1, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-15);
}

// The one-walk residual forces, and the bodies' general evaluation term by term, against the
// same terms taken one model operation at a time (the base's composition), entry by entry to
// the last bit, with and without M x.
// (the base's composition), entry by entry to the last bit, with and without M x.
TEST(ModelResidualForces, EqualTheTermsOneByOne) {
  // The joint between the first and third body and gravity bring reactions and external forces
  // into the sum, next to the inertia terms.
  MBS_TestModel built(rigidBodyBlock("Body_A", "1") + rigidBodyBlock("Body_Z", "2", "0") +
                      rigidBodyBlock("Body_N", "3", "2.0", "0, 0, 0",
                                     "RegardVelocityInertiaForcesInsideJacobian = no\n") +
                      "Constraint Generic\nConstraintID = joint\nBodyIDs = 1, 3\n"
                      "Location = 0.5, 1, 1.5\ndxFixed = yes\ndyFixed = yes\ndzFixed = yes\n"
                      "axFixed = yes\nEndConstraint\n"
                      "Force Gravity\nForceID = gravity\nGravityAccVector = 0, -9.81, 0\n"
                      "EndForce\n");
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model->errorString.empty()) << model->errorString;
  MBS_ModelPhysicalDofVector q(model), qd(model), x(model), work(model);
  MBS_ModelConstraintDofVector lambda(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  // Euler parameters off unit length, rates and accelerations without symmetry
  setValues(q.rotationalViews[0], {0.6, 0.5, -0.4, 0.45});
  setValues(q.rotationalViews[2], {0.9, -0.1, 0.3, 0.2});
  for (unsigned i = 0; i < x.getNumOfDof(); ++i) {
    x.wholeVector->data[i] = std::sin(1.0 + 0.7 * i);
    qd.wholeVector->data[i] += 0.3 * std::cos(2.0 + 1.1 * i);
  }
  for (unsigned j = 0; j < lambda.getNumOfConstraints(); ++j)
    lambda.wholeVector->data[j] = 2.5 * std::cos(0.4 + 1.3 * j);
  // One update serves all evaluations below. They read the same matrices, so a difference can only
  // come from how the terms are formed and added.
  model->updateMatricesForEquationOfMotion(0.3, &q, &qd, &x);

  // Comparing bit patterns also separates 0.0 from -0.0, which == treats as equal; memcpy reads
  // the pattern without breaking the aliasing rules.
  auto bits = [](double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (bool withInertia : {true, false}) {
    SCOPED_TRACE(withInertia ? "with M x" : "forces only");
    MBS_ModelPhysicalDofVector forcesRef(model), residualRef(model);
    // -1 marks a scale as not yet written. The first must turn positive in both modes, the second
    // only when M x is included.
    double scalesRef[2] = {-1.0, -1.0};
    // The qualified name switches off virtual dispatch, so the base's composition runs on the same
    // object and gives the reference.
    model->MBS_Model::getResidualForces(0.3, &q, &qd, &x, &lambda, &forcesRef,
                                        withInertia ? &residualRef : nullptr, &work, scalesRef);
    EXPECT_GT(scalesRef[0], 0.0);
    EXPECT_EQ(scalesRef[1] > 0.0, withInertia);
    for (bool general : {false, true}) {
      SCOPED_TRACE(general ? "bodies' general terms" : "model walk");
      MBS_ModelPhysicalDofVector forces(model), residual(model);
      MBS_ModelPhysicalDofVector* r = withInertia ? &residual : nullptr;
      double scales[2] = {-1.0, -1.0};
      if (general) {
        // Reactions have to be in forces and external forces in work before the loop, because each
        // body is handed both. The scales start at zero since the bodies share one pair.
        model->getConstraintForces(&lambda, &forces);
        model->getExternalForces(0.3, &q, &qd, &x, &work);
        scales[0] = scales[1] = 0.0;
        for (MBS_Body* body : model->bodies)
          body->MBS_Body::getResidualForceTerms(&q, &qd, &x, &work, &forces, r, scales);
      } else {
        model->getResidualForces(0.3, &q, &qd, &x, &lambda, &forces, r, &work, scales);
      }
      for (unsigned i = 0; i < forces.getNumOfDof(); ++i) {
        // Floating-point addition is not associative, so equal bits also pin the order in which
        // the terms are added.
        EXPECT_EQ(bits(forces.wholeVector->data[i]), bits(forcesRef.wholeVector->data[i]))
            << "force " << i;
        if (withInertia) {
          EXPECT_EQ(bits(residual.wholeVector->data[i]), bits(residualRef.wholeVector->data[i]))
              << "residual " << i;
        }
      }
      EXPECT_EQ(scales[0], scalesRef[0]);
      EXPECT_EQ(scales[1], scalesRef[1]);
    }
  }
}
