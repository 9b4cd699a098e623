/*
 * Checks the lock that holds one rotation of a body against ground. The tests build a small model
 * from input text, fetch the lock from it and move the body by changing the state vector b.q. The
 * derivative pieces are compared with finite differences of the residual, and the residual and the
 * result-file output with closed forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_Ground_RotFix.h"

using namespace locktest;

namespace {

// The cast is unchecked and the index is used as given, so the tests first assert the number of
// constraints the model holds.
MBS_RiBo_Ground_RotFix* lockAt(LockBench& b, unsigned i) {
  return static_cast<MBS_RiBo_Ground_RotFix*>(b.model->externalConstraints[i]);
}

// Writes the four Euler parameters of a turn by angle about n, using the half angle. n must have
// unit length, or p is no longer a unit quaternion and does not describe a pure rotation.
void setTurn(double* p, const std::vector<double>& n, double angle) {
  p[0] = std::cos(0.5 * angle);
  for (int i = 0; i < 3; ++i) p[i + 1] = std::sin(0.5 * angle) * n[i];
}

}  // namespace

TEST(MBS_RiBo_Ground_RotFix, PiecesMatchFiniteDifferencesOfTheResidual) {
  // Body 9 is not named in BodyIDs. It puts the locked body second, so a piece that used the wrong
  // body's coordinates would disagree with the differences.
  LockBench b(body("9", {0, 0, 0}) + body("3", {0.4, -0.3, 1.2}, rotation({2, -1, 1}, 0.9)) +
              generic("g", {"BodyIDs = 3, 0", "Location = 1, 0.5, 0.7",
                            "ConstraintOrientation = 1, 0.2, 0, 0.1, 1, 0.3, 0, 0.2, 1",
                            "axFixed = yes", "ayFixed = yes", "azFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_Ground_RotFix* lock = lockAt(b, i);
    EXPECT_EQ(lock->getClassName(), "MBS_RiBo_Ground_RotFix");
    EXPECT_TRUE(lock->isSingleBodyConstraint());
    // The orientation numbers are not orthonormal as given: the first two triples have the dot
    // product 0.1 + 0.2 = 0.3. A product of zero shows that the two axes the lock uses are
    // perpendicular all the same.
    EXPECT_NEAR(lock->initialAxisProduct, 0.0, 1e-15);
    checkPieces(b, lock);
    EXPECT_EQ(lock->CqT->blocks[0], nullptr);
    EXPECT_EQ(lock->CqTdT->blocks[0], nullptr);
    EXPECT_TRUE(isSymmetric(lock->CqTLe_q->blocks[1][1]));
  }
}

// Without "ConstraintOrientation", "azFixed" keeps the body's x axis perpendicular to the
// global y axis: only a turn about z shows, and a half turn about z does not.
TEST(MBS_RiBo_Ground_RotFix, HoldsOnlyTheRotationAboutTheLockedAxis) {
  LockBench b(body("1", {1, 2, 3}) +
              generic("g", {"BodyIDs = 1, 0", "Location = 0, 0, 0", "azFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
  MBS_RiBo_Ground_RotFix* lock = lockAt(b, 0);
  EXPECT_EQ(b.residual(lock), 0.0);
  double* p = LockBench::part(b.q, 0, 1);
  setTurn(p, {1, 0, 0}, 0.4);
  EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
  setTurn(p, {0, 1, 0}, 0.4);
  EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
  setTurn(p, {0, 0, 1}, 0.4);
  // The turn takes the body's x axis to (cos 0.4, sin 0.4, 0), and its dot product with global y
  // is sin 0.4, about 0.389.
  EXPECT_NEAR(b.residual(lock), std::sin(0.4), 1e-15);
  setTurn(p, {0, 0, 1}, M_PI);
  EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
}

TEST(MBS_RiBo_Ground_RotFix, ReactionTorqueOnTheBodyOnly) {
  LockBench b(body("3", {0.4, -0.3, 1.2}, rotation({2, -1, 1}, 0.9)) +
              generic("g", {"BodyIDs = 3, 0", "Location = 1, 0.5, 0.7", "ayFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
  b.scramble(0.15);
  double* p = LockBench::part(b.q, 0, 1);
  // The scrambled Euler parameters need not have unit length, while the torque formula below takes
  // A as a pure rotation.
  const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
  for (int k = 0; k < 4; ++k) p[k] /= norm;
  MBS_RiBo_Ground_RotFix* lock = lockAt(b, 0);
  // The filler 7.0 marks untouched slots. Slots 0 to 3 are for the body, and 4 to 7 must still
  // hold 7.0 because ground gets no output.
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, 7.0));
  lock->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &out[0], &out[1],
                                                 &out[2], &out[3], &out[4], &out[5], &out[6],
                                                 &out[7]);
  // torque -lambda u x w0 with u the body's current x axis and w0 global z
  const double l = b.lambda.externalViews[0]->data[0];
  double A[9], u[3], uw[3], point[3];
  MBS_EulerParameterForms::rotationMatrix(p, A);
  MBS_LockForms::rotate(A, lock->localAxisBody1.data, u);
  MBS_LockForms::cross(u, lock->groundAxis.data, uw);
  MBS_LockForms::rotate(A, lock->localPointBody1.data, point);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out[0].data[i], point[i] + LockBench::part(b.q, 0, 0)[i], 1e-14);
    EXPECT_EQ(out[2].data[i], out[0].data[i]);
    EXPECT_EQ(out[1].data[i], 0.0);
    EXPECT_NEAR(out[3].data[i], -l * uw[i], 1e-14);
    EXPECT_EQ(lock->groundAxis.data[i], i == 2 ? 1.0 : 0.0);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(out[k].data[i], 7.0);
  }
}
