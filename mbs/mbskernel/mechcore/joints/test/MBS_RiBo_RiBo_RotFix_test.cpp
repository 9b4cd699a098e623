/*
 * Checks the lock that holds one relative rotation between two bodies by keeping an axis of body 1
 * at a constant dot product with an axis of body 2. Most tests share one skew model with three
 * locks and compare the derivative pieces, the stored axes and the reaction torques with finite
 * differences or closed forms. Another builds a plain model for each axis and turns body 2 by
 * known angles. Calling the residual also stores the current axes in the lock, so they are read
 * only after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_RiBo_RotFix.h"

using namespace locktest;

namespace {

// The caller must have asserted the constraint count, because the index and the cast are taken on
// trust.
MBS_RiBo_RiBo_RotFix* lockAt(LockBench& b, unsigned i) {
  return static_cast<MBS_RiBo_RiBo_RotFix*>(b.model->externalConstraints[i]);
}

// The half angle goes into all four parameters, and n must be a unit vector to give a unit
// quaternion. An angle of zero gives (1, 0, 0, 0), the unturned body.
void setTurn(double* p, const std::vector<double>& n, double angle) {
  p[0] = std::cos(0.5 * angle);
  for (int i = 0; i < 3; ++i) p[i + 1] = std::sin(0.5 * angle) * n[i];
}

// Both bodies start turned and the constraint frame is not aligned with the global axes, so a
// swapped axis or sign is unlikely to cancel out. The three flags give three separate locks, which
// is the count the tests assert.
std::string skewModel() {
  return body("1", {1.0, 0.5, -0.2}, rotation({1, 2, 3}, 0.7)) +
         body("2", {-0.5, 1.0, 0.8}, rotation({-1, 0.5, 2}, 1.1)) +
         generic("r", {"BodyIDs = 1, 2", "Location = 0.3, 0.2, 0.9",
                       "ConstraintOrientation = 1, 0.2, 0, 0.1, 1, 0.3, 0, 0.2, 1", "axFixed = yes",
                       "ayFixed = yes", "azFixed = yes"});
}

}  // namespace

TEST(MBS_RiBo_RiBo_RotFix, PiecesMatchFiniteDifferencesOfTheResidual) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  for (unsigned i = 0; i < 3; ++i) {
    // The residual subtracts the starting product of the axes, so it must vanish in the state as
    // read, before scrambling.
    EXPECT_NEAR(b.residual(lockAt(b, i)), 0.0, 1e-15);
    EXPECT_NEAR(lockAt(b, i)->initialAxisProduct, 0.0, 1e-15);
  }

  b.scramble(0.15);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_RiBo_RotFix* lock = lockAt(b, i);
    EXPECT_EQ(lock->getClassName(), "MBS_RiBo_RiBo_RotFix");
    checkPieces(b, lock);
    // Euler parameters only; 11 and 22 symmetric, 21 the transpose of 12
    for (MBS_General_CqT* piece : lock->CqTPieces) EXPECT_EQ(piece->blocks[0], nullptr);
    for (MBS_General_CqT* piece : lock->CqTdTPieces) EXPECT_EQ(piece->blocks[0], nullptr);
    for (MBS_GeneralBodyBodyMatrix* piece : lock->CqTLe_qPieces) {
      EXPECT_EQ(piece->blocks[0][1], nullptr);
      EXPECT_EQ(piece->blocks[1][0], nullptr);
    }
    EXPECT_TRUE(isSymmetric(lock->CqTLe_q_11->blocks[1][1]));
    EXPECT_TRUE(isSymmetric(lock->CqTLe_q_22->blocks[1][1]));
    EXPECT_TRUE(isTransposeOf(lock->CqTLe_q_21->blocks[1][1], lock->CqTLe_q_12->blocks[1][1]));
  }

  // only body 1 at rest: C_q^T-dot of body 2 is M(pd2, w2) u
  MBS_RiBo_RiBo_RotFix* lock = lockAt(b, 0);
  // Clears all seven velocities of body 1, three of the position and four of the Euler parameters.
  // Its axis u is then constant, and the term with the rate of u drops out of the time derivative
  // for body 2.
  std::fill(LockBench::part(b.qd, 0, 0), LockBench::part(b.qd, 0, 0) + 7, 0.0);
  // The piece still holds values for the old velocities, so it is updated again before the
  // comparison.
  lock->CqTdT_2->update(0.0, &b.q, &b.qd, nullptr);
  double u[3], w[3], expected[4];
  // formAxes fills u and w, so the test stops here if it fails rather than going on with unset
  // numbers.
  ASSERT_TRUE(lock->formAxes(&b.q, u, w));
  MBS_LockForms::mTimes(LockBench::part(b.qd, 1, 1), lock->localAxisBody2(), u, expected);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(lock->CqTdT_2->blocks[1]->data[k], expected[k], 1e-15);
}

TEST(MBS_RiBo_RiBo_RotFix, ResidualLeavesItsAxesInTheMembers) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  double A1[9], A2[9];
  // Both matrices are formed once for all three locks, since the state does not change after the
  // scramble.
  MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, 0, 1), A1);
  MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, 1, 1), A2);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_RiBo_RotFix* lock = lockAt(b, i);
    // This call must come before the axes are read, because it is what writes them into the lock.
    const double C = b.residual(lock);
    // u = A1 u1, w = A2 w2, C = u . w - c0
    double u[3], w[3];
    MBS_LockForms::rotate(A1, lock->localAxisBody1(), u);
    MBS_LockForms::rotate(A2, lock->localAxisBody2(), w);
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_NEAR(lock->axisBody1()[k], u[k], 1e-15);
      EXPECT_NEAR(lock->axisBody2()[k], w[k], 1e-15);
    }
    EXPECT_NEAR(C, MBS_LockForms::dot(u, w) - lock->initialAxisProduct, 1e-15);
  }
}

// Without "ConstraintOrientation" the locked axes are the global ones: a turn of body 2 about
// the locked axis shows as -sin or sin of the angle, a turn about either other axis as 0, and a
// half turn about the locked axis as 0 too.
TEST(MBS_RiBo_RiBo_RotFix, ResidualFormsTheCqTPiecesBlocks) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // There is no scramble here: the helper is handed the bench in the state that was read in.
    checkResidualFormsCqT(b, lockAt(b, i));
  }
}

TEST(MBS_RiBo_RiBo_RotFix, HoldsOnlyTheRotationAboutTheLockedAxis) {
  const char* flags[3] = {"axFixed = yes", "ayFixed = yes", "azFixed = yes"};
  // The signs follow from which axis belongs to which body. For azFixed, x of body 1 meets y of
  // body 2, which a turn of 0.4 about z takes to (-sin 0.4, cos 0.4, 0), giving -sin 0.4. For
  // ayFixed, x meets z, which turns to (sin 0.4, 0, cos 0.4), giving +sin 0.4. For axFixed, y
  // meets z, which turns to (0, -sin 0.4, cos 0.4), giving -sin 0.4.
  const double sign[3] = {-1.0, 1.0, -1.0};
  const std::vector<double> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (unsigned a = 0; a < 3; ++a) {
    SCOPED_TRACE(flags[a]);
    LockBench b(body("1", {0, 0, 0}) + body("2", {1, 2, 3}) +
                generic("r", {"BodyIDs = 1, 2", "Location = 0, 0, 0", flags[a]}));
    ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
    MBS_RiBo_RiBo_RotFix* lock = lockAt(b, 0);
    double* p2 = LockBench::part(b.q, 1, 1);
    for (unsigned j = 0; j < 3; ++j) {
      setTurn(p2, axes[j], 0.4);
      EXPECT_NEAR(b.residual(lock), j == a ? sign[a] * std::sin(0.4) : 0.0, 1e-15) << j;
    }
    // A half turn only reverses the axis of body 2, which stays perpendicular to that of body 1,
    // so the residual cannot tell it from no turn.
    setTurn(p2, axes[a], M_PI);
    EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
    // positions do not count
    setTurn(p2, axes[a], 0.0);
    LockBench::part(b.q, 0, 0)[a] += 0.7;
    EXPECT_EQ(b.residual(lock), 0.0);
  }
}

TEST(MBS_RiBo_RiBo_RotFix, ReactionTorquesAndJointPoints) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  for (unsigned body = 0; body < 2; ++body) {
    double* p = LockBench::part(b.q, body, 1);
    // Both bodies need unit Euler parameters, so that the matrices below are pure rotations and
    // the torque is exactly lambda times u x w.
    const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
    for (int k = 0; k < 4; ++k) p[k] /= norm;
  }
  MBS_RiBo_RiBo_RotFix* lock = lockAt(b, 1);
  // The multiplier is taken from view 1 because the lock is constraint 1; the two indices must be
  // changed together.
  const double l = b.lambda.externalViews[1]->data[0];
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, 7.0));
  lock->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &out[0], &out[1],
                                                 &out[2], &out[3], &out[4], &out[5], &out[6],
                                                 &out[7]);
  // torque on body 1 -lambda u x w, on body 2 its opposite; no forces
  double u[3], w[3], uw[3];
  ASSERT_TRUE(lock->formAxes(&b.q, u, w));
  MBS_LockForms::cross(u, w, uw);
  for (unsigned body = 0; body < 2; ++body) {
    double A[9], point[3];
    MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, body, 1), A);
    MBS_LockForms::rotate(A, body == 0 ? lock->localPointBody1() : lock->localPointBody2(), point);
    // Each body has four slots in a row: point, force, point again and torque. Body 1 starts at
    // slot 0 and body 2 at slot 4.
    const unsigned o = 4 * body;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(out[o].data[i], point[i] + LockBench::part(b.q, body, 0)[i], 1e-14);
      EXPECT_EQ(out[o + 2].data[i], out[o].data[i]);
      EXPECT_EQ(out[o + 1].data[i], 0.0);
      // The two torques are equal and opposite, so the lock puts no net torque on the pair.
      EXPECT_NEAR(out[o + 3].data[i], (body == 0 ? -l : l) * uw[i], 1e-14);
    }
  }
}
