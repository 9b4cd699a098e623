/*
 * Checks the lock that holds a body's attachment point on a plane fixed in space. Models are built
 * from input text, and the tests then move the body through its position and Euler parameters in
 * b.q and evaluate the lock there. One test compares the derivative pieces with finite differences
 * of the residual, one follows the residual through simple motions worked out by hand, and one
 * compares the reaction written for the result file with the multiplier times the axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_Ground_TransFix.h"

using namespace locktest;

namespace {

// Neither the index nor the cast is checked here, so a test must assert the constraint count
// before it calls this.
MBS_RiBo_Ground_TransFix* lockAt(LockBench& b, unsigned i) {
  return static_cast<MBS_RiBo_Ground_TransFix*>(b.model->externalConstraints[i]);
}

// Euler parameters of the turn by angle about the unit axis n
void setTurn(double* p, const std::vector<double>& n, double angle) {
  p[0] = std::cos(0.5 * angle);
  for (int i = 0; i < 3; ++i) p[i + 1] = std::sin(0.5 * angle) * n[i];
}

}  // namespace

TEST(MBS_RiBo_Ground_TransFix, PiecesMatchFiniteDifferencesOfTheResidual) {
  // a second body takes no part; it shifts the locked body's coordinates in the vectors
  LockBench b(body("9", {0, 0, 0}) + body("3", {0.4, -0.3, 1.2}, rotation({2, -1, 1}, 0.9)) +
              generic("g", {"BodyIDs = 3, 0", "Location = 1, 0.5, 0.7",
                            "ConstraintOrientation = 1, 0.2, 0, 0.1, 1, 0.3, 0, 0.2, 1",
                            "dxFixed = yes", "dyFixed = yes", "dzFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(b.residual(lockAt(b, i)), 0.0, 1e-14);

  b.scramble(0.15);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_Ground_TransFix* lock = lockAt(b, i);
    EXPECT_EQ(lock->getClassName(), "MBS_RiBo_Ground_TransFix");
    EXPECT_TRUE(lock->isSingleBodyConstraint());
    // The index is the body's place in the model, not its ID: body 3 is the second one read, so it
    // has index 1.
    EXPECT_EQ(lock->bodyIndex, 1u);
    EXPECT_EQ(lock->constraintIndex, i);
    checkPieces(b, lock);

    // C_q^T-dot without translations, (C_q^T lambda)_q only rr = lambda H(u1, g)
    EXPECT_EQ(lock->CqTdT->blocks[0], nullptr);
    EXPECT_EQ(lock->CqTLe_q->blocks[0][0], nullptr);
    EXPECT_EQ(lock->CqTLe_q->blocks[0][1], nullptr);
    EXPECT_EQ(lock->CqTLe_q->blocks[1][0], nullptr);
    const MBM_DenseStandAloneMatrix* rr = lock->CqTLe_q->blocks[1][1];
    EXPECT_EQ(rr->getClassName(), "MBM_SymmetricDenseMatrix");
    double H[16];
    // H is formed from the body-fixed point and the ground axis alone, with no orientation passed
    // in. The block therefore varies only with lambda, and it is compared exactly, without a
    // tolerance.
    MBS_LockForms::hMatrix(lock->localPointBody1.data, lock->groundAxis.data, H);
    const double l = b.lambda.externalViews[i]->data[0];
    for (int k = 0; k < 16; ++k) EXPECT_EQ(rr->data[k], l * H[k]);
  }
}

TEST(MBS_RiBo_Ground_TransFix, HoldsThePointOnAPlaneFixedInSpace) {
  // attachment point one above the centre; the lock along global z
  LockBench b(body("1", {0, 0, 0}) +
              generic("g", {"BodyIDs = 1, 0", "Location = 0, 0, 1", "dzFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
  MBS_RiBo_Ground_TransFix* lock = lockAt(b, 0);
  // r and p point into b.q, so each write below changes the state that the next residual call
  // sees.
  double* r = LockBench::part(b.q, 0, 0);
  double* p = LockBench::part(b.q, 0, 1);
  EXPECT_EQ(b.residual(lock), 0.0);
  r[2] = 0.25;
  EXPECT_NEAR(b.residual(lock), 0.25, 1e-15);
  // Moving within the plane, here along x and y, must leave the residual at 0.25.
  r[0] = r[1] = 0.5;
  EXPECT_NEAR(b.residual(lock), 0.25, 1e-15);

  // a turn about the attachment point L keeps it: r = L + R (0 - L)
  const double angle = 0.5;
  setTurn(p, {1, 0, 0}, angle);
  const std::vector<double> R = rotation({1, 0, 0}, angle);
  // R[i + 6] is the third column of R, which is R times L for L = (0, 0, 1). For 0.5 rad about x
  // that column is (0, -0.479, 0.878), so r = (0, 0.479, 0.122) and the point stays at height
  // 0.122 + 0.878 = 1.
  for (int i = 0; i < 3; ++i) r[i] = (i == 2 ? 1.0 : 0.0) - R[i + 6];
  EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
  // about the centre the point drops to cos(angle)
  r[0] = r[1] = r[2] = 0.0;
  // The point now sits at height cos 0.5, about 0.878, against 1 at the start, which gives a
  // residual of about -0.122.
  EXPECT_NEAR(b.residual(lock), std::cos(angle) - 1.0, 1e-15);

  // the axis stays global z after a quarter turn about x
  setTurn(p, {1, 0, 0}, 0.5 * M_PI);
  // The point has dropped to height 0, so this is about -1. Had the lock axis turned with the
  // body, it would lie along y: the step in r[2] would then not show and the one in r[1] would.
  const double turned = b.residual(lock);
  r[2] = 0.25;
  EXPECT_NEAR(b.residual(lock), turned + 0.25, 1e-15);
  r[1] = 0.3;
  EXPECT_NEAR(b.residual(lock), turned + 0.25, 1e-15);
}

TEST(MBS_RiBo_Ground_TransFix, ReactionOnTheBodyOnly) {
  // The nine orientation numbers are read in threes, one axis of the constraint frame after the
  // other. Numbers 4 to 6 are 1, 0, 0, so dyFixed locks along global x and not along global y.
  LockBench b(body("3", {0.4, -0.3, 1.2}, rotation({2, -1, 1}, 0.9)) +
              generic("g", {"BodyIDs = 3, 0", "Location = 1, 0.5, 0.7",
                            "ConstraintOrientation = 0, 0, 1, 1, 0, 0, 0, 1, 0", "dyFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
  b.scramble(0.15);
  double* p = LockBench::part(b.q, 0, 1);
  // Unit length makes A a pure rotation, so that the point computed below is the turned attachment
  // point plus the body's position.
  const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
  for (int k = 0; k < 4; ++k) p[k] /= norm;
  MBS_RiBo_Ground_TransFix* lock = lockAt(b, 0);
  // axis: the y column of the constraint frame, global x
  EXPECT_EQ(std::vector<double>(lock->groundAxis.data, lock->groundAxis.data + 3),
            (std::vector<double>{1, 0, 0}));

  // Slots 4 to 7 must keep the filler 7.0, since there is no second body to write for.
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, 7.0));
  lock->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &out[0], &out[1],
                                                 &out[2], &out[3], &out[4], &out[5], &out[6],
                                                 &out[7]);
  const double l = b.lambda.externalViews[0]->data[0];
  double A[9], point[3];
  MBS_EulerParameterForms::rotationMatrix(p, A);
  MBS_LockForms::rotate(A, lock->outputPointBody1.data, point);
  for (int i = 0; i < 3; ++i) {
    point[i] += LockBench::part(b.q, 0, 0)[i];
    EXPECT_NEAR(out[0].data[i], point[i], 1e-14);
    EXPECT_EQ(out[2].data[i], out[0].data[i]);
    EXPECT_EQ(out[1].data[i], -l * lock->groundAxis.data[i]);
    // The force is reported at the attachment point, where it acts, so no torque is left beyond
    // rounding.
    EXPECT_NEAR(out[3].data[i], 0.0, 1e-14);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(out[k].data[i], 7.0);
  }
}
