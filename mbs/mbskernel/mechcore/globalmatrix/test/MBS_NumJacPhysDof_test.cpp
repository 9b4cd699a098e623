#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MBS_Body.h"
#include "MBS_Force.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_NumJacPhysDof.h"
#include "MBS_NumJacPhysDof_SiBo_Force.h"
#include "MBS_TestElements.h"
#include "TV_FiniteDifference.h"

using namespace mbstest;

namespace {

// Q_t = -k r^3 - c rd, Q_r = -kappa e^3 - mu ed (each entry) on one body; keeps the body's
// perturbed vector (q or qd) as it was at every evaluation
class CubicForce : public MBS_Force {
 public:
  CubicForce(MBS_Model* model, unsigned body) : MBS_Force(nullptr, model), body(body) {}
  void addExternalForces(double, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector* out) override {
    const double *r = part(q, body, T), *e = part(q, body, R);
    const double *rd = part(qd, body, T), *ed = part(qd, body, R);
    double *Qt = part(out, body, T), *Qr = part(out, body, R);
    for (unsigned i = 0; i < 3; ++i) Qt[i] += -k * r[i] * r[i] * r[i] - c * rd[i];
    for (unsigned i = 0; i < 4; ++i) Qr[i] += -kappa * e[i] * e[i] * e[i] - mu * ed[i];
    MBS_ModelPhysicalDofVector* watched = watchVelocities ? qd : q;
    const double* v = watched->bodyViews[body]->data;
    seen.emplace_back(v, v + 7);
  }
  // dQ/dq (position) or dQ/dqd, 7 x 7 column-major
  std::vector<double> analytic(MBS_ModelPhysicalDofVector* q, bool position) const {
    std::vector<double> J(49, 0.0);
    const double* x = q->bodyViews[body]->data;
    for (unsigned i = 0; i < 7; ++i) {
      const double factor = i < 3 ? k : kappa;
      J[i + 7 * i] = position ? -3.0 * factor * x[i] * x[i] : (i < 3 ? -c : -mu);
    }
    return J;
  }
  unsigned body;
  double k = 2.0, c = 0.7, kappa = 1.5, mu = 0.4;
  bool watchVelocities = false;
  std::vector<std::vector<double>> seen;
};

// the piece's four blocks as one 7 x 7 column-major matrix
std::vector<double> pieceValues(const MBS_GeneralBodyBodyMatrix& piece) {
  std::vector<double> J(49, 0.0);
  const unsigned start[2] = {0, 3};
  for (unsigned r = 0; r < 2; ++r)
    for (unsigned s = 0; s < 2; ++s) {
      const MBM_DenseStandAloneMatrix* B = piece.blocks[r][s];
      for (unsigned i = 0; i < B->numRows; ++i)
        for (unsigned j = 0; j < B->numCols; ++j)
          J[start[r] + i + 7 * (start[s] + j)] = B->getValue(i, j);
    }
  return J;
}

class NumericalJacobian : public ::testing::Test {
 protected:
  NumericalJacobian()
      : built(rigidBodyBlock("Body_A", "1", "2.0", "0.4, -0.8, 1.2")),
        model(built.internal()),
        body(model->bodies[0]),
        force(model, 0),
        piece(3, 4, 0, 3, 4, 0),
        q(model),
        qd(model),
        qdd(model) {
    model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
    for (unsigned i = 0; i < 7; ++i) {
      q.wholeVector->data[i] += 0.1 * std::sin(1.0 + i);
      qd.wholeVector->data[i] = 0.5 + 0.3 * std::cos(2.0 * i);
      qdd.wholeVector->data[i] = -0.4 + 0.2 * std::sin(3.0 * i);
    }
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
  MBS_Body* body;
  CubicForce force;
  MBS_GeneralBodyBodyMatrix piece;
  MBS_ModelPhysicalDofVector q, qd, qdd;
};

}  // namespace

// Central differences by q (steps |qd_i| h) and by qd (steps |qdd_i| h) give the closed-form
// Jacobian; the single-body variant uses the smaller step factor.
TEST_F(NumericalJacobian, ColumnsMatchTheClosedForm) {
  body->setTimeOfLastSuccessfulStep(0.4);
  MBS_NumJacPhysDof general(&piece, model, &force);
  MBS_NumJacPhysDof_SiBo_Force single(&piece, model, &force);
  EXPECT_EQ(general.stepFactor, 0.01);
  EXPECT_EQ(single.stepFactor, 1e-5);
  for (MBS_NumJacPhysDof* numjac : {&general, static_cast<MBS_NumJacPhysDof*>(&single)}) {
    numjac->setBodies(body, body);
    for (bool position : {true, false}) {
      SCOPED_TRACE(position ? "by q" : "by qd");
      numjac->positionMode = position;
      numjac->computeJacobian(0.5, &q, &qd, &qdd, nullptr);
      EXPECT_LT(numjac->divisor, 1e-2);
      EXPECT_NEAR(numjac->upperValue - numjac->lowerValue, numjac->divisor, 1e-15);
      // a central difference of x^3 with step c is off by c^2 (c up to 1e-3 here)
      EXPECT_TRUE(tvtest::compareJacobian(pieceValues(piece), force.analytic(&q, position), 7, 7,
                                          1e-7, 3e-6));
    }
  }
}

// While t <= h the columns are forward differences (states x and x + c, divisor c); a zero
// reference value gets the step h/10; a force linear in the coordinate is differentiated
// exactly; the perturbed vector holds exactly its former values afterwards.
TEST_F(NumericalJacobian, ForwardDifferencesAtTheStartAndStepRules) {
  body->setTimeOfLastSuccessfulStep(-1.0);
  const double t = 0.005, h = 0.01 * (t + 1.0);
  qdd.wholeVector->data[2] = 0.0;
  const std::vector<double> before(qd.wholeVector->data, qd.wholeVector->data + 7);
  MBS_NumJacPhysDof numjac(&piece, model, &force);
  numjac.setBodies(body, body);
  numjac.positionMode = false;
  force.watchVelocities = true;
  numjac.computeJacobian(t, &q, &qd, &qdd, nullptr);

  ASSERT_EQ(force.seen.size(), 2u * 7u + 1u);
  for (unsigned i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const double c = i == 2 ? h / 10.0 : std::fabs(qdd.wholeVector->data[i]) * h;
    EXPECT_EQ(force.seen[2 * i][i], before[i]);
    EXPECT_NEAR(force.seen[2 * i + 1][i] - before[i], c, 1e-15);
    // the other coordinates stay where they were
    EXPECT_EQ(force.seen[2 * i + 1][(i + 1) % 7], before[(i + 1) % 7]);
  }
  EXPECT_EQ(std::vector<double>(qd.wholeVector->data, qd.wholeVector->data + 7), before);
  EXPECT_TRUE(
      tvtest::compareJacobian(pieceValues(piece), force.analytic(&q, false), 7, 7, 1e-9, 1e-9));
}

// At the time of the last successful step the step falls back to sqrt(eps) max(1, |x|), so
// the columns stay finite; each call works on the vectors it is given.
TEST_F(NumericalJacobian, ZeroTimeStepAndFreshVectorsPerCall) {
  body->setTimeOfLastSuccessfulStep(0.3);
  MBS_NumJacPhysDof numjac(&piece, model, &force);
  numjac.setBodies(body, body);
  {
    MBS_ModelPhysicalDofVector q1(q), qd1(qd), qdd1(qdd);
    numjac.computeJacobian(0.3, &q1, &qd1, &qdd1, nullptr);
    const double x6 = q1.wholeVector->data[6];
    EXPECT_NEAR(
        numjac.divisor,
        2.0 * std::sqrt(std::numeric_limits<double>::epsilon()) * std::max(1.0, std::fabs(x6)),
        1e-20);
    EXPECT_TRUE(
        tvtest::compareJacobian(pieceValues(piece), force.analytic(&q1, true), 7, 7, 1e-6, 1e-8));
  }
  // another state in new vectors: the old ones are gone
  MBS_ModelPhysicalDofVector q2(q), qd2(qd), qdd2(qdd);
  for (unsigned i = 0; i < 7; ++i) q2.wholeVector->data[i] *= -1.5;
  numjac.computeJacobian(0.3, &q2, &qd2, &qdd2, nullptr);
  EXPECT_TRUE(
      tvtest::compareJacobian(pieceValues(piece), force.analytic(&q2, true), 7, 7, 1e-6, 1e-8));
}
