/*
 * Checks the matrix pieces of an Euler-parameter rigid body against central differences and
 * against values worked out by hand. A body is built from a text block, a State supplies q, qd,
 * qdd and the inner multiplier, and updateAll refreshes the commons before the pieces. The
 * difference checks then push perturbed values through the same State and body, so both stay
 * perturbed after a sweep until they are set back. Further tests cover which blocks exist, a body
 * without mass, and the kinematic solver's matrix assembled from actors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBM_DenseSubVector.h"
#include "MBS_Actor.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_General_CqT.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_RigidBody_EulerP_PAI.h"
#include "MBS_RigidBody_EulerP_PAI_Commons.h"
#include "TV_FiniteDifference.h"

namespace {

// Kind of dof, used as row and column index of a piece's blocks: translation, then rotation.
enum { T = 0, R = 1 };

// a rigid body with J = diag(2, 3, 5) unless the mass or inertia is given
std::unique_ptr<IO_DataModelBlock> rigidBlock(const std::string& mass = "4.0",
                                              const std::string& inertia = "2.0, 3.0, 5.0") {
  auto block = std::make_unique<IO_DataModelBlock>("Body", "body-1", "Body1", "");
  block->setSubName("Rigid_EulerParameter_PAI");
  block->addKeyValue("Mass", mass);
  block->addKeyValue("Inertia", inertia);
  // Identity axes and zero initial rates keep the body itself plain; the tests bring their own q,
  // qd and qdd through State.
  block->addKeyValue("LocationCenterMass", "0.0, 0.0, 0.0");
  block->addKeyValue("OrientationPAI", "1, 0, 0, 0, 1, 0, 0, 0, 1");
  block->addKeyValue("InitialVelocityVector", "0.0, 0.0, 0.0");
  block->addKeyValue("InitialOmegaVector", "0.0, 0.0, 0.0");
  return block;
}

// one body's state q, qd, qdd and its inner multiplier
struct State {
  // The multiplier vector has one entry, for the body's single inner constraint.
  MBS_ModelPhysicalDofVector q, qd, qdd;
  MBS_ModelConstraintDofVector lambda{std::vector<unsigned>{1}, std::vector<unsigned>{}};

  // Only the position r is passed in; the translational rates are fixed at qd = (0, 0.1, 0.2) and
  // qdd = (0, -0.2, -0.4). The multiplier starts at 0, so a test that needs one sets it after
  // construction and before updateAll.
  State(const double* r, const double* e, const double* ed, const double* edd) {
    for (unsigned i = 0; i < 3; ++i) {
      q.translationalViews[0]->data[i] = r[i];
      qd.translationalViews[0]->data[i] = 0.1 * i;
      qdd.translationalViews[0]->data[i] = -0.2 * i;
    }
    setRot(q, e);
    setRot(qd, ed);
    setRot(qdd, edd);
    lambda.wholeVector->data[0] = 0.0;
  }
  // Writes the four Euler parameters as given, without normalising them, so a difference step that
  // leaves the unit sphere is kept.
  static void setRot(MBS_ModelPhysicalDofVector& v, const double* x) {
    for (unsigned i = 0; i < 4; ++i) v.rotationalViews[0]->data[i] = x[i];
  }
};

// the commons and then every piece of the body for the state, as the model's updates do
void updateAll(MBS_RigidBody_EulerP_PAI& body, State& s) {
  // Makes the last entry of pieceList, which is null until this call; the loop below would
  // otherwise call update on a null pointer.
  body.kinematicSolverPiece();
  // The commons hold terms of the state that belong to the whole body, so they are formed before
  // any piece is updated.
  body.commons->update(body.parameter, 0.0, &s.q, &s.qd, &s.qdd);
  for (MBS_GeneralBodyBodyMatrix* piece : body.pieceList)
    piece->update(0.0, &s.q, &s.qd, &s.qdd, &s.lambda);
  body.innerCqT->update(0.0, &s.q, &s.qd, &s.qdd);
  body.innerCqTdT->update(0.0, &s.q, &s.qd, &s.qdd);
}

// Copies the entries in storage order, which is column by column: entry (i, j) sits at i + numRows
// * j, the same layout centralJacobian returns.
std::vector<double> valuesOf(const MBM_DenseStandAloneMatrix* B) {
  return std::vector<double>(B->data, B->data + B->numRows * B->numCols);
}

// The squared lengths of e in the sets below are 1, 1.82 and 0.4875. The rates are not tangent to
// the sphere either: for "unit", e.ed = 0.15 - 0.1 - 0.35 + 0.05 = -0.25. A piece that silently
// relied on e.e = 1 or e.ed = 0 would therefore show.
struct EulerSet {
  const char* label;
  double e[4], ed[4], edd[4];
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// EulerSet; failures then print the label instead of raw bytes.
void PrintTo(const EulerSet& s, std::ostream* os) { *os << s.label; }

// random-looking states; the second and third are far from normalised
const EulerSet eulerSets[] = {
    {"unit", {0.5, 0.5, -0.5, 0.5}, {0.3, -0.2, 0.7, 0.1}, {-0.4, 0.9, 0.2, -0.6}},
    {"long", {1.1, -0.4, 0.6, 0.3}, {-0.5, 0.8, 0.1, 0.4}, {0.7, 0.3, -0.8, 0.2}},
    {"short", {0.2, 0.35, -0.15, 0.55}, {0.9, -0.3, -0.6, 0.2}, {0.1, -0.5, 0.4, 0.9}},
};

}  // namespace

class RigidPiecesByDifferences : public ::testing::TestWithParam<EulerSet> {};

// every derivative piece against a central difference of the body's own quantity
TEST_P(RigidPiecesByDifferences, PiecesMatchDerivativesOfBodyQuantities) {
  const EulerSet& c = GetParam();
  auto block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  ASSERT_EQ(body.errorString, "");
  const double r[3] = {0.1, -0.2, 0.3};
  State s(r, c.e, c.ed, c.edd);
  // Set before updateAll because CqLi_q is formed from it: 0.8 gives 2 * 0.8 = 1.6 on its
  // diagonal, while 0 would make the check empty.
  s.lambda.wholeVector->data[0] = 0.8;
  updateAll(body, s);
  const std::vector<double> e(c.e, c.e + 4), ed(c.ed, c.ed + 4);
  // Bounds for difference quotients, whose truncation and cancellation errors lie well above
  // rounding; the closed mass matrix below is held to 1e-14 instead.
  const double rel = 1e-7, abs = 1e-8;

  // mass matrix: (R,R) = 4 Gbar^T J Gbar, (T,T) = m I3
  double Gb[12];
  MBS_EulerParameterForms::gBar(c.e, Gb);
  const double J[3] = {2.0, 3.0, 5.0};
  // Entry (k, l) sums over the three principal axes i. The factor 4 comes from omegaBar = 2 Gbar
  // ed, which turns 1/2 omegaBar^T J omegaBar into 1/2 ed^T (4 Gbar^T J Gbar) ed.
  std::vector<double> Mrr(16, 0.0);
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned k = 0; k < 4; ++k)
      for (unsigned i = 0; i < 3; ++i) Mrr[k + 4 * l] += 4.0 * Gb[i + 3 * k] * J[i] * Gb[i + 3 * l];
  EXPECT_TRUE(
      tvtest::compareJacobian(valuesOf(body.massMatrix->blocks[R][R]), Mrr, 4, 4, 1e-14, 1e-14));
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(body.massMatrix->blocks[T][T]->getValue(i, i), 4.0);

  // d(M qdd)/de with M from the mass piece at each perturbed e
  MBS_ModelPhysicalDofVector out;
  // getAccInertiaForces gets no q and multiplies by the mass matrix of the last update. The
  // commons and then the mass piece must therefore be updated at x first, or every difference
  // would be zero.
  auto massTimesQdd = [&](const double* x, double* y) {
    State::setRot(s.q, x);
    body.commons->update(body.parameter, 0.0, &s.q, &s.qd, &s.qdd);
    body.massMatrix->update(0.0, &s.q, &s.qd, &s.qdd, nullptr);
    body.getAccInertiaForces(&s.qdd, &out);
    for (unsigned k = 0; k < 4; ++k) y[k] = out.rotationalViews[0]->data[k];
  };
  // The sweep updates the mass piece but not MQdd_q, so it does not matter which of the two
  // arguments is evaluated first.
  EXPECT_TRUE(tvtest::compareJacobian(valuesOf(body.MQdd_q->blocks[R][R]),
                                      tvtest::centralJacobian(massTimesQdd, e, 4), 4, 4, rel, abs));

  // dQv/de and dQv/ded of the body's quadratic-velocity vector
  auto Qv = [&](const double* eq, const double* edq, double* y) {
    // Both e and ed are written on each call, since the sweep before has left a perturbed e in the
    // State.
    State::setRot(s.q, eq);
    State::setRot(s.qd, edq);
    body.commons->update(body.parameter, 0.0, &s.q, &s.qd, &s.qdd);
    body.getVelInertiaForces(&s.q, &s.qd, &out);
    for (unsigned k = 0; k < 4; ++k) y[k] = out.rotationalViews[0]->data[k];
  };
  // One argument stays at the set's own values while the other varies, which separates the two
  // partial derivatives.
  auto QvOfE = [&](const double* x, double* y) { Qv(x, c.ed, y); };
  auto QvOfEd = [&](const double* x, double* y) { Qv(c.e, x, y); };
  EXPECT_TRUE(tvtest::compareJacobian(valuesOf(body.Qvv_q->blocks[R][R]),
                                      tvtest::centralJacobian(QvOfE, e, 4), 4, 4, rel, abs));
  EXPECT_TRUE(tvtest::compareJacobian(valuesOf(body.Qvv_qd->blocks[R][R]),
                                      tvtest::centralJacobian(QvOfEd, ed, 4), 4, 4, rel, abs));
  // The sweeps end at perturbed values, so the set's e and ed are put back before the constraint
  // pieces are updated with them.
  State::setRot(s.q, c.e);
  State::setRot(s.qd, c.ed);

  // inner constraint: C_q^T = dC/de of e.e - 1 - c0, its rate, and d(C_q^T lambda)/de
  auto residual = [&](const double* x, double* y) {
    // Worked out from x alone, so nothing needs an update. The offset does not depend on e and
    // cancels in the difference, leaving the gradient 2 e.
    y[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 1.0 - body.normalizationOffset;
  };
  // The piece is a 4 x 1 column and the gradient a 1 x 4 row; both hold the same four values in
  // the same order, so they compare entry by entry.
  EXPECT_TRUE(tvtest::compareJacobian(valuesOf(body.innerCqT->blocks[R]),
                                      tvtest::centralJacobian(residual, e, 1), 1, 4, rel, abs));
  // The constraint does not depend on r, so there is no translational block.
  EXPECT_EQ(body.innerCqT->blocks[T], nullptr);
  // The rate of C_q^T is taken as a derivative along the path e + t ed at t = 0, which gives 2 ed;
  // for "unit" that is (0.6, -0.4, 1.4, 0.2).
  auto CqTAlongPath = [&](const double* t, double* y) {
    double x[4];
    for (unsigned k = 0; k < 4; ++k) x[k] = c.e[k] + t[0] * c.ed[k];
    State::setRot(s.q, x);
    body.innerCqT->update(0.0, &s.q, &s.qd, &s.qdd);
    for (unsigned k = 0; k < 4; ++k) y[k] = body.innerCqT->blocks[R]->data[k];
  };
  EXPECT_TRUE(tvtest::compareJacobian(valuesOf(body.innerCqTdT->blocks[R]),
                                      tvtest::centralJacobian(CqTAlongPath, {0.0}, 4), 4, 1, rel,
                                      abs));
  // The factor 0.8 has to equal the multiplier set on the State above, with which CqLi_q was
  // formed.
  auto CqTLambda = [&](const double* x, double* y) {
    State::setRot(s.q, x);
    body.innerCqT->update(0.0, &s.q, &s.qd, &s.qdd);
    for (unsigned k = 0; k < 4; ++k) y[k] = body.innerCqT->blocks[R]->data[k] * 0.8;
  };
  std::vector<double> CqLi(16);
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned k = 0; k < 4; ++k) CqLi[k + 4 * l] = body.CqLi_q->blocks[R][R]->getValue(k, l);
  EXPECT_TRUE(
      tvtest::compareJacobian(CqLi, tvtest::centralJacobian(CqTLambda, e, 4), 4, 4, rel, abs));
}

INSTANTIATE_TEST_SUITE_P(MBS_RigidBody_EulerP_PAI, RigidPiecesByDifferences,
                         ::testing::ValuesIn(eulerSets),
                         [](const ::testing::TestParamInfo<EulerSet>& info) {
                           // The label ends the test's name, so labels must be unique and hold
                           // only letters, digits and underscores.
                           return info.param.label;
                         });

TEST(MBS_RigidBodyPieces, BlockStructureAndStorage) {
  auto block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  // The list has its full length from construction on, with a null in slot 5 until the kinematic
  // solver's piece is asked for; code that walks it has to allow for that.
  ASSERT_EQ(body.pieceList.size(), 6u);
  // the kinematic solver's piece is made on the first call, then kept
  EXPECT_EQ(body.ABar4KinSolver, nullptr);
  EXPECT_EQ(body.pieceList[5], nullptr);
  MBS_GeneralBodyBodyMatrix* kinematic = body.kinematicSolverPiece();
  ASSERT_NE(kinematic, nullptr);
  EXPECT_EQ(body.kinematicSolverPiece(), kinematic);
  EXPECT_EQ(body.ABar4KinSolver, kinematic);
  EXPECT_EQ(body.pieceList[5], kinematic);
  const char* names[6] = {
      "MBS_RigidBody_EulerP_PAI_MassMatrix", "MBS_RigidBody_EulerP_PAI_MQdd_q",
      "MBS_RigidBody_EulerP_PAI_Qvv_q",      "MBS_RigidBody_EulerP_PAI_Qvv_qd",
      "MBS_RigidBody_EulerP_PAI_CqLi_q",     "MBS_RigidBody_EulerP_PAI_ABar4KinSolver"};
  // present blocks, row-major tt, tr, tf, rt, rr, rf, ft, fr, ff
  const char* present[6] = {"100010000", "000010000", "000010000",
                            "000010000", "000010000", "110110000"};
  for (unsigned p = 0; p < 6; ++p) {
    EXPECT_EQ(body.pieceList[p]->getClassName(), names[p]);
    // Entry k is 3 * row + column, so k = 4 is (R,R). The "110110000" of the last piece means tt,
    // tr, rt and rr; the flexible row and column are empty in all six.
    for (unsigned k = 0; k < 9; ++k)
      EXPECT_EQ(body.pieceList[p]->blockList[k] != nullptr, present[p][k] == '1') << p << k;
  }
  EXPECT_EQ(body.massMatrix->blocks[T][T]->getClassName(), "MBM_DiagonalDenseMatrix");
  EXPECT_EQ(body.massMatrix->blocks[R][R]->getClassName(), "MBM_SymmetricDenseMatrix");
  EXPECT_EQ(body.CqLi_q->blocks[R][R]->getClassName(), "MBM_DiagonalDenseMatrix");
  EXPECT_EQ(body.innerCqT->getClassName(), "MBS_RiBo_PAI_CqT");
  EXPECT_EQ(body.innerCqTdT->getClassName(), "MBS_RiBo_PAI_CqTdT");
  for (MBS_General_CqT* piece : {body.innerCqT, body.innerCqTdT}) {
    EXPECT_EQ(piece->blocks[T], nullptr);
    ASSERT_NE(piece->blocks[R], nullptr);
    EXPECT_EQ(piece->blocks[R]->numRows, 4u);
    EXPECT_EQ(piece->blocks[R]->numCols, 1u);
    // The translational rows are still counted although their block is null.
    EXPECT_EQ(piece->rowsOfKind[T], 3u);
  }
}

TEST(MBS_RigidBodyPieces, ClosedValuesAtSimpleStates) {
  auto block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  const double r[3] = {0, 0, 0}, unit[4] = {1, 0, 0, 0}, zero[4] = {0, 0, 0, 0};
  State s(r, unit, zero, zero);
  s.lambda.wholeVector->data[0] = 0.5;
  updateAll(body, s);
  // e = (1, 0, 0, 0): M_RR = diag(0, 4 J1, 4 J2, 4 J3)
  const double diag[4] = {0.0, 8.0, 12.0, 20.0};
  // The zero row and column belong to a change of e along itself, which stretches e but turns
  // nothing. The others are 4 times 2, 3 and 5.
  for (unsigned k = 0; k < 4; ++k)
    for (unsigned l = 0; l < 4; ++l)
      EXPECT_EQ(body.massMatrix->blocks[R][R]->getValue(k, l), k == l ? diag[k] : 0.0);
  // ed = 0 and edd = 0: the velocity and acceleration derivatives vanish
  for (MBS_GeneralBodyBodyMatrix* piece : {body.MQdd_q, body.Qvv_q, body.Qvv_qd})
    for (double v : valuesOf(piece->blocks[R][R])) EXPECT_EQ(v, 0.0) << piece->getClassName();
  // lambda_b = 0.5: CqLi_q = I4
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(body.CqLi_q->blocks[R][R]->getValue(k, k), 1.0);
  // C_q^T = 2 e
  EXPECT_EQ(valuesOf(body.innerCqT->blocks[R]), (std::vector<double>{2, 0, 0, 0}));
  // no actors: Abar = I7
  const MBS_GeneralBodyBodyMatrix* A = body.ABar4KinSolver;
  // With no actor in the list both diagonal scales are 1, so the matrix stays invertible.
  for (unsigned i = 0; i < 3; ++i)
    for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(A->blocks[T][T]->getValue(i, j), i == j ? 1.0 : 0.0);
  for (unsigned i = 0; i < 4; ++i)
    for (unsigned j = 0; j < 4; ++j) EXPECT_EQ(A->blocks[R][R]->getValue(i, j), i == j ? 1.0 : 0.0);
  for (double v : valuesOf(A->blocks[T][R])) EXPECT_EQ(v, 0.0);
  for (double v : valuesOf(A->blocks[R][T])) EXPECT_EQ(v, 0.0);
}

TEST(MBS_RigidBodyPieces, ZeroMassBodyKeepsOnlyConstraintAndKinematicPieces) {
  // Only the mass is zero; the inertia text is still 2, 3, 5, yet the rotational inertia blocks
  // are dropped as well.
  auto block = rigidBlock("0.0");
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  ASSERT_EQ(body.errorString, "");
  for (MBS_GeneralBodyBodyMatrix* piece : {body.massMatrix, body.MQdd_q, body.Qvv_q, body.Qvv_qd})
    for (MBM_DenseStandAloneMatrix* b : piece->blockList) EXPECT_EQ(b, nullptr);
  const double r[3] = {0, 0, 0}, e[4] = {0.6, 0.0, 0.8, 0.0}, ed[4] = {0.1, 0.2, 0.3, 0.4};
  State s(r, e, ed, ed);
  s.lambda.wholeVector->data[0] = 2.0;
  updateAll(body, s);
  // The diagonal is 2 lambda = 2 * 2 = 4, and the entry of C_q^T below is 2 e2 = 2 * 0.8 = 1.6.
  EXPECT_EQ(body.CqLi_q->blocks[R][R]->getValue(3, 3), 4.0);
  EXPECT_NEAR(body.innerCqT->blocks[R]->data[2], 1.6, 1e-15);
  EXPECT_EQ(body.ABar4KinSolver->blocks[T][T]->getValue(0, 0), 1.0);
}

// Abar = diag(a_t I3, a_r I4) + sum of D^T W D, D the derivative of the acting point r + A(e) u
TEST(MBS_RigidBodyPieces, KinematicSolverPieceFromActors) {
  // body.actors holds plain pointers to these locals. Declared before the body, they are destroyed
  // after it.
  MBS_Actor first(nullptr, nullptr), second(nullptr, nullptr), inactive(nullptr, nullptr);
  auto block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  const double r[3] = {1.0, -0.5, 2.0}, e[4] = {0.9, 0.2, -0.4, 0.3}, zero[4] = {0, 0, 0, 0};
  State s(r, e, zero, zero);

  // a first actor at the centre of mass: only the diagonal, (T,T) = 3 I3, (R,R) = 3 I4
  first.scaleA_t = 2.0;
  first.scaleA_r = 3.0;
  // With the acting point at r, u = A(e)^T (p - r) is zero and the rotational columns of D vanish.
  for (unsigned i = 0; i < 3; ++i) first.actingPoint[i] = r[i];
  body.actors.push_back(&first);
  // The commons have not been updated here and the rates and multiplier are null: this piece needs
  // only q.
  body.kinematicSolverPiece()->update(0.0, &s.q, nullptr, nullptr, nullptr);
  const MBS_GeneralBodyBodyMatrix* A = body.ABar4KinSolver;
  // The scale 2 plus W = I3 from the actor's own D^T W D gives 3; (R,R) holds scaleA_r = 3 alone.
  for (unsigned i = 0; i < 3; ++i) EXPECT_NEAR(A->blocks[T][T]->getValue(i, i), 3.0, 1e-15);
  for (unsigned i = 0; i < 4; ++i) EXPECT_NEAR(A->blocks[R][R]->getValue(i, i), 3.0, 1e-15);
  for (double v : valuesOf(A->blocks[T][R])) EXPECT_NEAR(v, 0.0, 1e-15);
  // The update has replaced the global acting point by u in body coordinates and set the flag.
  EXPECT_TRUE(first.actingPointConverted);

  // an inactive actor adds nothing; an active one off the centre adds D^T W D
  inactive.active = false;
  // A coordinate this large would show in the matrix if the inactive actor were counted.
  inactive.actingPoint[0] = 50.0;
  second.scaleBMatrix.setValue(0, 0, 0.5);
  second.scaleBMatrix.setValue(1, 1, 2.0);
  second.scaleBMatrix.setValue(2, 2, 4.0);
  const double p[3] = {1.4, 0.3, 1.1};
  for (unsigned i = 0; i < 3; ++i) second.actingPoint[i] = p[i];
  body.actors.push_back(&inactive);
  body.actors.push_back(&second);
  body.ABar4KinSolver->update(0.0, &s.q, nullptr, nullptr, nullptr);
  EXPECT_FALSE(inactive.actingPointConverted);
  EXPECT_EQ(inactive.actingPoint[0], 50.0);

  // u = A(e)^T (p - r) in body coordinates
  double Ae[9];
  // The matrix is column-major, so Ae[3 * j] starts column j, and its product with p - r is row j
  // of A^T (p - r). Here |e|^2 = 1.1, so the transpose is not quite the inverse; the check follows
  // the transpose.
  MBS_EulerParameterForms::rotationMatrix(e, Ae);
  double u[3];
  for (unsigned j = 0; j < 3; ++j)
    u[j] =
        Ae[3 * j] * (p[0] - r[0]) + Ae[3 * j + 1] * (p[1] - r[1]) + Ae[3 * j + 2] * (p[2] - r[2]);
  for (unsigned j = 0; j < 3; ++j) EXPECT_NEAR(second.actingPoint[j], u[j], 1e-14);

  // D by central differences of r + A(e) u over (r, e)
  auto point = [&](const double* x, double* y) {
    // x holds r in its first three entries and e in the last four, while u stays fixed, as the
    // point does in the body.
    double A9[9];
    MBS_EulerParameterForms::rotationMatrix(x + 3, A9);
    for (unsigned i = 0; i < 3; ++i)
      y[i] = x[i] + A9[i] * u[0] + A9[i + 3] * u[1] + A9[i + 6] * u[2];
  };
  const std::vector<double> D =
      tvtest::centralJacobian(point, {r[0], r[1], r[2], e[0], e[1], e[2], e[3]}, 3);
  const double W[3] = {0.5, 2.0, 4.0};
  std::vector<double> expected(49, 0.0);
  // The diagonal scales come from the first actor alone; the second is active but adds only its
  // D^T W D.
  for (unsigned i = 0; i < 3; ++i) expected[i + 7 * i] += 2.0;
  for (unsigned i = 3; i < 7; ++i) expected[i + 7 * i] += 3.0;
  for (unsigned a = 0; a < 7; ++a)
    for (unsigned b = 0; b < 7; ++b)
      for (unsigned i = 0; i < 3; ++i) {
        // the first actor's D = [I3 | 0] adds W = I3 to (T,T)
        const double firstD = (a == i && b == i) ? 1.0 : 0.0;
        // D is 3 x 7, stored by columns. Entry (0, 0) sums to 2 + 0.5 + 1 = 3.5: scale, second
        // actor, first actor.
        expected[a + 7 * b] += D[i + 3 * a] * W[i] * D[i + 3 * b] + firstD;
      }
  std::vector<double> analytic(49);
  // Joins the four blocks into one 7 x 7 matrix; index 5, for instance, is rotational entry 2.
  for (unsigned a = 0; a < 7; ++a)
    for (unsigned b = 0; b < 7; ++b)
      analytic[a + 7 * b] =
          A->blocks[a < 3 ? T : R][b < 3 ? T : R]->getValue(a < 3 ? a : a - 3, b < 3 ? b : b - 3);
  EXPECT_TRUE(tvtest::compareJacobian(analytic, expected, 7, 7, 1e-7, 1e-8));

  // the actor keeps the terms its body's right-hand side reads: B_u = D(:, e)
  for (unsigned l = 0; l < 4; ++l)
    for (unsigned i = 0; i < 3; ++i)
      EXPECT_NEAR(second.Bu.getValue(i, l), D[i + 3 * (3 + l)], 1e-8);
  // later updates reuse the body-coordinate point
  const double moved[4] = {0.5, 0.5, 0.5, 0.5};
  // Converting again at this new e would turn the stored point a second time; the check below
  // shows that u is kept.
  State::setRot(s.q, moved);
  body.ABar4KinSolver->update(0.0, &s.q, nullptr, nullptr, nullptr);
  for (unsigned j = 0; j < 3; ++j) EXPECT_NEAR(second.actingPoint[j], u[j], 1e-14);
  body.actors.clear();
}

TEST(MBS_RigidBodyPieces, InactiveFirstActorStillSetsRegularisation) {
  MBS_Actor first(nullptr, nullptr);
  first.active = false;
  first.scaleA_t = 5.0;
  first.scaleA_r = 7.0;
  auto block = rigidBlock();
  MBS_RigidBody_EulerP_PAI body(block.get(), nullptr);
  body.actors.push_back(&first);
  const double r[3] = {0, 0, 0}, e[4] = {1, 0, 0, 0};
  State s(r, e, e, e);
  body.kinematicSolverPiece()->update(0.0, &s.q, nullptr, nullptr, nullptr);
  // The actor's scale applies although it is inactive, but its D^T W D does not: the value is 5
  // and not 6.
  EXPECT_EQ(body.ABar4KinSolver->blocks[T][T]->getValue(2, 2), 5.0);
  EXPECT_EQ(body.ABar4KinSolver->blocks[R][R]->getValue(0, 0), 7.0);
  body.actors.clear();
}
