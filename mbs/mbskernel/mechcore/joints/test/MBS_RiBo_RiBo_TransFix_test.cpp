/*
 * Checks a constraint that holds one translational direction between two rigid bodies, by
 * comparing its residual, derivative blocks and reported reactions with numbers computed
 * separately. Each test builds a small text model in a LockBench, changes the bench's state
 * vectors and evaluates the lock on them. The skew model yields three such locks, and lock i has
 * row i of the constraint vector. The checks rest on C = a . (rP2 - r1) - s1 - c0, where the axis
 * a turns with the first listed body and c0 makes C vanish in the initial configuration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_LockForms.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using namespace locktest;

namespace {

// The cast is unchecked, so i has to be the index of a lock of this type. The tests first assert
// the number of external constraints, which keeps i in range.
MBS_RiBo_RiBo_TransFix* lockAt(LockBench& b, unsigned i) {
  return static_cast<MBS_RiBo_RiBo_TransFix*>(b.model->externalConstraints[i]);
}

// two turned bodies, locked along the three axes of a skew (not orthonormal) frame
std::string skewModel() {
  // The first two triples of ConstraintOrientation have the dot product 0.1 + 0.2 = 0.3 and are
  // not of unit length, so a formula that relied on orthonormal axes would show up as a
  // difference.
  return body("1", {1.0, 0.5, -0.2}, rotation({1, 2, 3}, 0.7)) +
         body("2", {-0.5, 1.0, 0.8}, rotation({-1, 0.5, 2}, 1.1)) +
         generic("c1", {"BodyIDs = 1, 2", "Location = 0.3, 0.2, 0.9",
                        "ConstraintOrientation = 1, 0.2, 0, 0.1, 1, 0.3, 0, 0.2, 1",
                        "dxFixed = yes", "dyFixed = yes", "dzFixed = yes"});
}

// body 1 at the origin, body 2 at (2, 0, 0), both with global axes; one lock along x at (1, 0, 0)
std::string alignedModel(const std::string& ids) {
  // The lock lies midway, at +1 along x from body 1 and -1 from body 2. Swapping the ids changes
  // which body carries the axis and with it the sign of this offset.
  return body("1", {0, 0, 0}) + body("2", {2, 0, 0}) +
         generic("c1", {"BodyIDs = " + ids, "Location = 1, 0, 0", "dxFixed = yes"});
}

}  // namespace

TEST(MBS_RiBo_RiBo_TransFix, PiecesMatchFiniteDifferencesOfTheResidual) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  // Holds only for the initial configuration, so it has to come before scramble.
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(b.residual(lockAt(b, i)), 0.0, 1e-14);

  // Euler parameters off unit length, every body moving
  b.scramble(0.15);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_RiBo_TransFix* lock = lockAt(b, i);
    EXPECT_EQ(lock->getClassName(), "MBS_RiBo_RiBo_TransFix");
    EXPECT_FALSE(lock->isSingleBodyConstraint());
    checkPieces(b, lock);

    // 11 and 22 symmetric, the two off-diagonal blocks of 11 and the blocks of 21 and 12
    // exact transposes
    EXPECT_EQ(lock->CqTLe_q_11->blocks[1][1]->getClassName(), "MBM_SymmetricDenseMatrix");
    EXPECT_TRUE(isSymmetric(lock->CqTLe_q_11->blocks[1][1]));
    EXPECT_TRUE(isSymmetric(lock->CqTLe_q_22->blocks[1][1]));
    EXPECT_EQ(lock->CqTLe_q_11->blocks[1][1]->data[0], 0.0);
    EXPECT_TRUE(isTransposeOf(lock->CqTLe_q_11->blocks[0][1], lock->CqTLe_q_11->blocks[1][0]));
    EXPECT_TRUE(isTransposeOf(lock->CqTLe_q_21->blocks[0][1], lock->CqTLe_q_12->blocks[1][0]));
    EXPECT_TRUE(isTransposeOf(lock->CqTLe_q_21->blocks[1][1], lock->CqTLe_q_12->blocks[1][1]));
    // C is linear in r1 and r2, and its axis does not depend on body 2. The second derivatives by
    // r1 and r2, and by p2 and r2, therefore vanish identically, and a null block stands for them.
    // Code that walks the blocks has to test for null.
    EXPECT_EQ(lock->CqTLe_q_12->blocks[0][0], nullptr);
    EXPECT_EQ(lock->CqTLe_q_22->blocks[1][0], nullptr);
  }

  // with lambda = 0 no (C_q^T lambda)_q entry; at rest no C_q-dot qd
  std::fill(b.lambda.wholeVector->data, b.lambda.wholeVector->data + 5, 0.0);
  std::fill(b.qd.wholeVector->data, b.qd.wholeVector->data + 14, 0.0);
  MBS_RiBo_RiBo_TransFix* lock = lockAt(b, 1);
  // The pieces hold the numbers of their last update, so they need a new one after lambda was
  // cleared. Each entry then carries a zero factor, which allows the exact comparison.
  updatePieces(lock, b);
  for (double x : assembleCqTLe_q(lock, b.q)) EXPECT_EQ(x, 0.0);
  lock->getCqdT_Mult_Qd(&b.q, &b.qd, nullptr, &b.c);
  EXPECT_EQ(b.c.externalViews[1]->data[0], 0.0);
}

TEST(MBS_RiBo_RiBo_TransFix, ResidualLeavesItsTermsInTheMembers) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  double A1[9], A2[9];
  MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, 0, 1), A1);
  MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, 1, 1), A2);
  const double* r1 = LockBench::part(b.q, 0, 0);
  const double* r2 = LockBench::part(b.q, 1, 0);
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_RiBo_TransFix* lock = lockAt(b, i);
    // This call has to come first: the accessors below return what it stored for the scrambled
    // state.
    const double C = b.residual(lock);
    // a = A1 d1, b2 = A2 u2, rP2 = r2 + b2, w = rP2 - r1, C = a . w - s1 - c0
    double a[3], b2[3];
    MBS_LockForms::rotate(A1, lock->localAxisBody1(), a);
    MBS_LockForms::rotate(A2, lock->localPointBody2(), b2);
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_NEAR(lock->axisBody1()[k], a[k], 1e-15);
      EXPECT_NEAR(lock->rotatedPointBody2()[k], b2[k], 1e-15);
      EXPECT_NEAR(lock->pointBody2()[k], r2[k] + b2[k], 1e-15);
      EXPECT_NEAR(lock->pointOffset()[k], r2[k] + b2[k] - r1[k], 1e-15);
    }
    EXPECT_NEAR(C,
                MBS_LockForms::dot(lock->axisBody1(), lock->pointOffset()) - lock->axisOffsetBody1 -
                    lock->initialResidual,
                1e-15);
    // Formed in body 1's own axes, so it stays constant while the body moves. For an orthonormal
    // A1 it equals a . (A1 u1), which is why C can use rP2 - r1 in place of rP2 - rP1.
    EXPECT_NEAR(lock->axisOffsetBody1,
                MBS_LockForms::dot(lock->localAxisBody1(), lock->localPointBody1()), 1e-15);
    for (unsigned k = 0; k < 3; ++k) {
      EXPECT_EQ(lock->outputPointBody1()[k], lock->localPointBody1()[k]);
      EXPECT_EQ(lock->outputPointBody2()[k], lock->localPointBody2()[k]);
    }
  }
}

TEST(MBS_RiBo_RiBo_TransFix, ResidualFormsTheCqTPiecesBlocks) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    checkResidualFormsCqT(b, lockAt(b, i));
  }
}

TEST(MBS_RiBo_RiBo_TransFix, MeasuresAlongTheAxisCarriedByBody1) {
  struct Case {
    const char* ids;
    unsigned turned;   // the body that carries the axis
    unsigned shifted;  // the other one, whose attachment point the residual follows
  };
  // The first listed body carries the axis, so "2, 1" gives that role to index 1. The second
  // listed body counts positive in both orders: moving it by +0.3 along the axis raises the
  // residual by 0.3.
  for (const Case& test : {Case{"1, 2", 0, 1}, Case{"2, 1", 1, 0}}) {
    SCOPED_TRACE(test.ids);
    LockBench b(alignedModel(test.ids));
    ASSERT_EQ(b.model->getNumOfExternalConstraints(), 1u) << b.model->errorString;
    MBS_RiBo_RiBo_TransFix* lock = lockAt(b, 0);
    EXPECT_EQ(lock->numOfConstraintEquations, 1u);
    EXPECT_EQ(b.residual(lock), 0.0);

    // along the axis one for one, across it not at all
    double* r = LockBench::part(b.q, test.shifted, 0);
    r[0] += 0.3;
    EXPECT_NEAR(b.residual(lock), 0.3, 1e-15);
    r[0] -= 0.3;
    r[1] += 0.3;
    r[2] -= 0.2;
    EXPECT_NEAR(b.residual(lock), 0.0, 1e-15);
    r[1] -= 0.3;
    r[2] += 0.2;

    // a quarter turn of the axis-carrying body about z: a shift along the old axis
    // direction no longer changes the residual
    double* p = LockBench::part(b.q, test.turned, 1);
    // Cosine and sine of half of 90 degrees. For "1, 2" the axis goes from x to y, so a . w = (0,
    // 1, 0) . (1, 0, 0) = 0, and with s1 = 1 the residual becomes -1; for "2, 1" it is 0 - (-1) =
    // 1. The checks below are therefore relative to the turned value.
    p[0] = p[3] = std::sqrt(0.5);
    const double turned = b.residual(lock);
    r[0] += 0.3;
    EXPECT_NEAR(b.residual(lock), turned, 1e-15);
    r[1] += 0.3;
    EXPECT_NEAR(b.residual(lock), turned + 0.3, 1e-15);
  }
}

TEST(MBS_RiBo_RiBo_TransFix, ReactionsOnBothBodies) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  // unit Euler parameters, so that the moments are true moments
  for (unsigned body = 0; body < 2; ++body) {
    double* p = LockBench::part(b.q, body, 1);
    const double norm = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
    for (int k = 0; k < 4; ++k) p[k] /= norm;
  }
  MBS_RiBo_RiBo_TransFix* lock = lockAt(b, 2);
  const double l = b.lambda.externalViews[2]->data[0];
  // Filled with 7 so that an output left unwritten shows. Each body has four vectors in a row:
  // point, force, the same point again, torque.
  std::vector<MBM_DenseStandAloneVector> out(8, MBM_DenseStandAloneVector(3, 7.0));
  lock->getConstraintForcesAndTorques4ResultFile(&b.q, &b.qd, nullptr, &b.lambda, &out[0], &out[1],
                                                 &out[2], &out[3], &out[4], &out[5], &out[6],
                                                 &out[7]);
  double a[3], w[3];
  ASSERT_TRUE(lock->formAxisAndOffset(&b.q, a, w));
  // the attachment points r + A u of both bodies
  double rP[2][3];
  for (unsigned body = 0; body < 2; ++body) {
    double A[9];
    MBS_EulerParameterForms::rotationMatrix(LockBench::part(b.q, body, 1), A);
    const double* u = body == 0 ? lock->localPointBody1() : lock->localPointBody2();
    MBS_LockForms::rotate(A, u, rP[body]);
    for (int i = 0; i < 3; ++i) rP[body][i] += LockBench::part(b.q, body, 0)[i];
  }
  // F1 = lambda a, F2 = -lambda a, N1 = -lambda a x (rP2 - rP1), N2 = 0
  double d[3], N1[3];
  // N1 holds a x d here, and the factor -lambda follows in the comparison. The torque on body 1
  // balances the couple of the two opposite forces: N1 + d x F2 = 0 with F2 = -lambda a gives
  // -lambda a x d.
  for (int i = 0; i < 3; ++i) d[i] = rP[1][i] - rP[0][i];
  MBS_LockForms::cross(a, d, N1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(out[0].data[i], rP[0][i], 1e-14);
    EXPECT_EQ(out[2].data[i], out[0].data[i]);
    EXPECT_NEAR(out[1].data[i], l * a[i], 1e-14);
    EXPECT_NEAR(out[3].data[i], -l * N1[i], 1e-13);
    EXPECT_NEAR(out[4].data[i], rP[1][i], 1e-14);
    EXPECT_EQ(out[6].data[i], out[4].data[i]);
    EXPECT_NEAR(out[5].data[i], -l * a[i], 1e-14);
    EXPECT_NEAR(out[7].data[i], 0.0, 1e-13);
  }
}

TEST(MBS_RiBo_RiBo_TransFix, VectorsOfAnotherLayoutGiveTheSameTerms) {
  LockBench b(skewModel());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 3u) << b.model->errorString;
  b.scramble(0.15);
  // the model's two bodies first, then modal coordinates in body 1 or a third body
  struct Layout {
    std::vector<unsigned> trans, rot, flex;
  };
  // In the first layout body 1 has 3 + 4 + 2 = 9 coordinates instead of 7; the second has 21 in
  // all instead of 14. The extra entries are not assigned in this test and must not affect the
  // results.
  const Layout layouts[] = {{{3, 3}, {4, 4}, {2, 0}}, {{3, 3, 3}, {4, 4, 4}, {0, 0, 0}}};
  for (unsigned i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MBS_RiBo_RiBo_TransFix* lock = lockAt(b, i);
    const double C = b.residual(lock);
    updatePieces(lock, b);
    const std::vector<double> Cq = assembleCq(lock, lock->CqTPieces, b.q);
    const std::vector<double> CqdT = assembleCq(lock, lock->CqTdTPieces, b.q);
    const std::vector<double> K = assembleCqTLe_q(lock, b.q);
    for (const Layout& layout : layouts) {
      MBS_ModelPhysicalDofVector q(layout.trans, layout.rot, layout.flex);
      MBS_ModelPhysicalDofVector qd(layout.trans, layout.rot, layout.flex);
      for (unsigned body = 0; body < 2; ++body)
        for (unsigned kind = 0; kind < 2; ++kind)
          for (unsigned k = 0; k < 3 + kind; ++k) {
            LockBench::part(q, body, kind)[k] = LockBench::part(b.q, body, kind)[k];
            LockBench::part(qd, body, kind)[k] = LockBench::part(b.qd, body, kind)[k];
          }
      lock->getAndUpdateConstraints(0.0, &q, &qd, nullptr, &b.c);
      // Compared exactly: the same numbers go through the same arithmetic, so a difference means
      // that an entry was read from the wrong place.
      EXPECT_EQ(b.c.externalViews[i]->data[0], C);
      for (MBS_General_CqT* p : lock->CqTPieces) p->update(0.0, &q, &qd, nullptr);
      for (MBS_General_CqT* p : lock->CqTdTPieces) p->update(0.0, &q, &qd, nullptr);
      for (MBS_GeneralBodyBodyMatrix* p : lock->CqTLe_qPieces)
        p->update(0.0, &q, &qd, nullptr, &b.lambda);
      EXPECT_EQ(assembleCq(lock, lock->CqTPieces, b.q), Cq);
      EXPECT_EQ(assembleCq(lock, lock->CqTdTPieces, b.q), CqdT);
      EXPECT_EQ(assembleCqTLe_q(lock, b.q), K);
      // and the model's vectors again
      EXPECT_EQ(b.residual(lock), C);
    }
  }
}
