#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_Body.h"
#include "MBS_ConstraintDOF_x_PhysicalDOF_Map_Procedure.h"
#include "MBS_ExtConstraint.h"
#include "MBS_GeneralBodyBodyMatrix.h"
#include "MBS_GlobalModelMatrix.h"
#include "MBS_InternalModel.h"
#include "MBS_Math.h"
#include "MBS_MatrixPieceKind.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_ModelPhysicalDofVector.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_PhysicalDOF_x_ConstraintDOF_Map_Procedure.h"
#include "MBS_PhysicalDOF_x_PhysicalDOF_Map_Procedure.h"
#include "MBS_TestElements.h"
#include "TV_FiniteDifference.h"

using namespace mbstest;

namespace {

// what the model's createModelRelatedMatrix hands out: the matrix, or null for refused input
std::unique_ptr<MBS_GlobalModelMatrix> makeMatrix(MBS_InternalModel* model, unsigned blockRows,
                                                  unsigned blockCols, std::vector<unsigned> kinds,
                                                  std::vector<unsigned> rows,
                                                  std::vector<unsigned> cols,
                                                  std::vector<double> scalings,
                                                  bool modifiedHHT = false) {
  std::unique_ptr<MBS_GlobalModelMatrix> m(new MBS_GlobalModelMatrix(
      model, blockRows, blockCols, &kinds, &rows, &cols, &scalings, modifiedHHT));
  if (!m->isValid()) m.reset();
  return m;
}

// column-major dense copy: D(i, j) at [i + j * rows]
std::vector<double> dense(const MBM_SparseMat_CSR3* A) {
  std::vector<double> D(static_cast<std::size_t>(A->numRows) * A->numCols, 0.0);
  for (unsigned i = 0; i < A->numRows; ++i)
    for (int p = A->rowStart[i] - 1; p < A->rowStart[i + 1] - 1; ++p)
      D[i + static_cast<std::size_t>(A->columnIndex[p] - 1) * A->numRows] = A->values[p];
  return D;
}

std::vector<int> rowPointers(const MBM_SparseMat_CSR3* A) {
  return std::vector<int>(A->rowStart, A->rowStart + A->numRows + 1);
}
std::vector<int> columns(const MBM_SparseMat_CSR3* A) {
  return std::vector<int>(A->columnIndex, A->columnIndex + A->nnz);
}
std::vector<double> values(const MBM_SparseMat_CSR3* A) {
  return std::vector<double>(A->values, A->values + A->nnz);
}

// dy/dx of y = f(v) over the whole of v, f writing m values; v is restored
template <class F>
std::vector<double> fdJacobian(MBS_ModelPhysicalDofVector* v, std::size_t m, F&& f) {
  std::vector<double> x(v->wholeVector->data, v->wholeVector->data + v->getNumOfDof());
  auto g = [&](const double* xs, double* y) {
    std::copy(xs, xs + x.size(), v->wholeVector->data);
    f(y);
  };
  std::vector<double> J = tvtest::centralJacobian(g, x, m);
  std::copy(x.begin(), x.end(), v->wholeVector->data);
  return J;
}

void fill(MBM_DenseVector* v, double a, double b) {
  for (unsigned i = 0; i < v->size; ++i) v->data[i] = a * std::sin(b * (i + 1.0) + 0.3);
}

// Four rigid bodies: A and B (coupled by a two-body constraint and a force), a zero-inertia
// body Z, and N whose velocity-inertia terms stay out of the Jacobian and which carries a
// ground constraint. The state is off the initial one, Euler parameters not normalised.
class GlobalMatrix : public ::testing::Test {
 protected:
  GlobalMatrix()
      : built(rigidBodyBlock("Body_A", "1") + rigidBodyBlock("Body_B", "2", "3.0", "0.5, -1, 2") +
              rigidBodyBlock("Body_Z", "3", "0", "0, 0, 1") +
              rigidBodyBlock("Body_N", "4", "1.5", "2, 0, 0",
                             "RegardVelocityInertiaForcesInsideJacobian = no\n")),
        model(built.internal()),
        pairBlock(constraintBlock("1, 2")),
        groundBlock(constraintBlock("4, 0")) {
    model->externalConstraints.push_back(new TestBodyBodyConstraint(pairBlock.get(), model, 0));
    model->externalConstraints.push_back(
        new TestSingleBodyConstraint(groundBlock.get(), model, 1, true));
    model->forces.push_back(new TestForce(model, 0, 1, 5.0, 0.7, 0.3, 0.4));
    model->countModelDofs();
    nPhys = model->getNumOfPhysicalDof();
    nConstr = model->getNumOfInnerConstraintDof() + model->getNumOfExternalConstraintDof();

    q.reset(new MBS_ModelPhysicalDofVector(model));
    qd.reset(new MBS_ModelPhysicalDofVector(model));
    qdd.reset(new MBS_ModelPhysicalDofVector(model));
    out.reset(new MBS_ModelPhysicalDofVector(model));
    lambda.reset(new MBS_ModelConstraintDofVector(model));
    c.reset(new MBS_ModelConstraintDofVector(model));
    model->copyInitialDataIntoPhysicalDofVector(q.get(), qd.get());
    for (unsigned b = 0; b < model->getNumOfBodies(); ++b) {
      double* e = part(q.get(), b, R);
      for (unsigned i = 0; i < 4; ++i) e[i] += 0.1 * std::sin(2.0 * b + i);
    }
    fill(qd->wholeVector, 0.8, 1.3);
    fill(qdd->wholeVector, 1.1, 0.7);
    fill(lambda->wholeVector, 0.9, 2.1);
  }

  // every piece at the current state, as a solver's model updates do
  void evaluate() {
    model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(t, q.get(), qd.get(),
                                                                           qdd.get(), c.get());
    model->updateMatricesForJacobian(t, q.get(), qd.get(), qdd.get(), lambda.get());
  }

  std::vector<double> assembled(MBS_GlobalModelMatrix* m) {
    evaluate();
    m->update();
    return dense(m->getPointerToSparseJacobian());
  }

  std::vector<double> physicalValues(MBS_ModelPhysicalDofVector* v) {
    return std::vector<double>(v->wholeVector->data, v->wholeVector->data + nPhys);
  }

  MBS_TestModel built;
  MBS_InternalModel* model;
  std::unique_ptr<IO_DataModelBlock> pairBlock, groundBlock;
  unsigned nPhys = 0, nConstr = 0;
  double t = 0.25;
  std::unique_ptr<MBS_ModelPhysicalDofVector> q, qd, qdd, out;
  std::unique_ptr<MBS_ModelConstraintDofVector> lambda, c;
};

const std::vector<unsigned> hhtKinds = {101, 102, 105, 110, 106, 108, 103, 107, 109, 104, 201, 301};
const std::vector<unsigned> hhtRows = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const std::vector<unsigned> hhtCols = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
const std::vector<double> hhtScalings = {0.9, 1.1, 1.3,  0.7, 2.0, -0.6,
                                         0.4, 3.0, -0.2, 0.5, 1.7, 2.3};

}  // namespace

// One rigid body (mass 2, J = diag(1, 2, 3)) at e = (1, 0, 0, 0), inner multiplier 0.5, in the
// grid [[101 + 105, 201], [301, -]] with scalings 2, 3, 5, 7, worked out by hand:
//   tt: mass diagonal "D"  -> rows 1-3 hold only their diagonal, 2 * 2 = 4
//   rr: B^T J B = diag(0, 4, 8, 12) (symmetric "G") + 2 lambda I (diagonal) -> dense 4 x 4,
//       2 * diag(0, 4, 8, 12) + 3 * 1 = diag(3, 11, 19, 27)
//   column 8: 5 * 2e = (10, 0, 0, 0) in rows 4-7; row 8: 7 * 2e in columns 4-7
TEST(GlobalMatrixByHand, OneRigidBodyGrid) {
  MBS_TestModel built(rigidBodyBlock("Body_A", "1"));
  MBS_InternalModel* model = built.internal();
  ASSERT_EQ(model->getNumOfBodies(), 1u);
  auto m = makeMatrix(model, 2, 2, {101, 105, 201, 301}, {0, 0, 0, 1}, {0, 0, 1, 0},
                      {2.0, 3.0, 5.0, 7.0});
  ASSERT_TRUE(m);
  const MBM_SparseMat_CSR3* A = m->getPointerToSparseJacobian();
  EXPECT_EQ(A->numRows, 8u);
  EXPECT_EQ(A->numCols, 8u);
  EXPECT_EQ(rowPointers(A), (std::vector<int>{1, 2, 3, 4, 9, 14, 19, 24, 28}));
  EXPECT_EQ(columns(A), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 4,
                                          5, 6, 7, 8, 4, 5, 6, 7, 8, 4, 5, 6, 7}));
  EXPECT_EQ(values(A), std::vector<double>(27, 1.0));

  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  MBS_ModelConstraintDofVector lambda(model), c(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  std::fill(qdd.wholeVector->data, qdd.wholeVector->data + 7, 0.0);
  lambda.wholeVector->data[0] = 0.5;
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &qd, &qdd, &c);
  model->updateMatricesForJacobian(0.0, &q, &qd, &qdd, &lambda);
  m->update();
  EXPECT_EQ(values(A), (std::vector<double>{4, 4,  4, 3, 0, 0, 0, 10, 0, 11, 0, 0, 0, 0,
                                            0, 19, 0, 0, 0, 0, 0, 27, 0, 14, 0, 0, 0}));
}

// A zero-inertia body takes only its inner-constraint term among 101-105: one diagonal rr
// sub-block, four positions.
TEST(GlobalMatrixByHand, ZeroInertiaBodyTakesOnlyItsInnerConstraintTerm) {
  MBS_TestModel built(rigidBodyBlock("Body_Z", "1", "0"));
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model->bodies[0]->isZeroInertiaRigidBody());
  auto m = makeMatrix(model, 1, 1, {101, 102, 103, 104, 105}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                      {1.0, 1.0, 1.0, 1.0, 2.0});
  ASSERT_TRUE(m);
  const MBM_SparseMat_CSR3* A = m->getPointerToSparseJacobian();
  EXPECT_EQ(rowPointers(A), (std::vector<int>{1, 1, 1, 1, 2, 3, 4, 5}));
  EXPECT_EQ(columns(A), (std::vector<int>{4, 5, 6, 7}));

  MBS_ModelPhysicalDofVector q(model), qd(model);
  MBS_ModelConstraintDofVector lambda(model), c(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  lambda.wholeVector->data[0] = 0.25;
  model->updateMatricesForJacobian(0.0, &q, &qd, &qd, &lambda);
  m->update();
  // 2 * (2 lambda)
  EXPECT_EQ(values(A), std::vector<double>(4, 1.0));
}

// The kinematic solver's grid: kind 111 of a zero-inertia body reaches the matrix like that
// of any rigid body.
TEST(GlobalMatrixByHand, KinematicMatrixHoldsZeroInertiaBodies) {
  MBS_TestModel built(rigidBodyBlock("Body_A", "1") + rigidBodyBlock("Body_Z", "2", "0"));
  MBS_InternalModel* model = built.internal();
  auto m = makeMatrix(model, 2, 2, {111, 201, 301}, {0, 0, 1}, {0, 1, 0}, {2.0, 1.0, 1.0});
  ASSERT_TRUE(m);
  MBS_ModelPhysicalDofVector q(model), qd(model);
  MBS_ModelConstraintDofVector c(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  model->updateForKinematicSolverAndComputeBbar(&q, nullptr, &c);
  m->update();
  const std::vector<double> D = dense(m->getPointerToSparseJacobian());
  const unsigned n = 16;
  // without actors each body's block is 2 * diag(I3, I4), stored as a dense 7 x 7 block
  for (unsigned b = 0; b < 2; ++b)
    for (unsigned i = 0; i < 7; ++i)
      for (unsigned j = 0; j < 7; ++j)
        EXPECT_EQ(D[7 * b + i + (7 * b + j) * n], i == j ? 2.0 : 0.0) << b << ": " << i << j;
  EXPECT_EQ(m->getPointerToSparseJacobian()->nnz, 2u * 49u + 2u * 2u * 4u);
}

// Each physical x physical kind, alone in a one-cell grid, is the derivative of the model term
// that it linearises; the pair placement of forces and constraints follows the bodies.
TEST_F(GlobalMatrix, EachPhysicalKindIsTheDerivativeOfItsTerm) {
  enum Variable { Q, QD, QDD };
  // y = M(q) qdd, Qv(q, qd), C_q(q)^T lambda or Q_e(q, qd)
  enum Term { INERTIA, VELOCITY_INERTIA, CONSTRAINT_FORCES, EXTERNAL_FORCES };
  struct Case {
    std::vector<unsigned> kinds;
    Variable variable;
    Term term;
  };
  const Case cases[] = {
      {{101}, QDD, INERTIA},
      {{102}, Q, INERTIA},
      {{103}, Q, VELOCITY_INERTIA},
      {{104}, QD, VELOCITY_INERTIA},
      {{105, 110}, Q, CONSTRAINT_FORCES},
      {{108}, Q, EXTERNAL_FORCES},
      {{109}, QD, EXTERNAL_FORCES},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.kinds));
    const std::size_t n = k.kinds.size();
    auto m = makeMatrix(model, 1, 1, k.kinds, std::vector<unsigned>(n, 0),
                        std::vector<unsigned>(n, 0), std::vector<double>(n, 1.0));
    ASSERT_TRUE(m);
    const std::vector<double> J = assembled(m.get());
    MBS_ModelPhysicalDofVector* x =
        k.variable == Q ? q.get() : (k.variable == QD ? qd.get() : qdd.get());
    std::vector<double> numeric = fdJacobian(x, nPhys, [&](double* y) {
      evaluate();
      if (k.term == INERTIA) model->getAccInertiaForces(qdd.get(), out.get());
      if (k.term == VELOCITY_INERTIA) model->getVelInertiaForces(q.get(), qd.get(), out.get());
      if (k.term == CONSTRAINT_FORCES) model->getConstraintForces(lambda.get(), out.get());
      if (k.term == EXTERNAL_FORCES)
        model->getExternalForces(t, q.get(), qd.get(), qdd.get(), out.get());
      std::copy(out->wholeVector->data, out->wholeVector->data + nPhys, y);
    });
    // body N (coordinates 21-27) leaves its velocity-inertia terms out of the Jacobian
    if (k.term == VELOCITY_INERTIA)
      for (unsigned i = 21; i < 28; ++i)
        for (unsigned j = 21; j < 28; ++j) numeric[i + j * nPhys] = 0.0;
    EXPECT_TRUE(tvtest::compareJacobian(J, numeric, nPhys, nPhys, 1e-7, 1e-8));
  }
}

// C_q (301) is the derivative of the constraint rows, C_q^T (201) its transpose; 302 and 202
// are the time derivative of C_q along qd; the constraint x constraint block stays empty.
TEST_F(GlobalMatrix, ConstraintKindsAreTheJacobianOfTheRowsAndItsRate) {
  auto Cq = makeMatrix(model, 1, 1, {301}, {0}, {0}, {1.0});
  auto CqT = makeMatrix(model, 1, 1, {201}, {0}, {0}, {1.0});
  ASSERT_TRUE(Cq && CqT);
  const std::vector<double> J = assembled(Cq.get());
  const std::vector<double> JT = assembled(CqT.get());
  const std::vector<double> numeric = fdJacobian(q.get(), nConstr, [&](double* y) {
    model->getAndUpdateConstraints(t, q.get(), qd.get(), qdd.get(), c.get());
    std::copy(c->wholeVector->data, c->wholeVector->data + nConstr, y);
  });
  EXPECT_TRUE(tvtest::compareJacobian(J, numeric, nConstr, nPhys, 1e-7, 1e-8));
  for (unsigned i = 0; i < nConstr; ++i)
    for (unsigned j = 0; j < nPhys; ++j) EXPECT_EQ(JT[j + i * nPhys], J[i + j * nConstr]);

  // d/dt C_q = d/de C_q(q + e qd) at e = 0
  auto Cqd = makeMatrix(model, 1, 1, {302}, {0}, {0}, {1.0});
  ASSERT_TRUE(Cqd);
  const std::vector<double> Jd = assembled(Cqd.get());
  const std::vector<double> q0 = physicalValues(q.get());
  const double h = 1e-6;
  std::vector<std::vector<double>> side;
  for (double e : {h, -h}) {
    for (unsigned i = 0; i < nPhys; ++i)
      q->wholeVector->data[i] = q0[i] + e * qd->wholeVector->data[i];
    side.push_back(assembled(Cq.get()));
  }
  std::copy(q0.begin(), q0.end(), q->wholeVector->data);
  std::vector<double> rate(side[0].size());
  for (std::size_t k = 0; k < rate.size(); ++k) rate[k] = (side[0][k] - side[1][k]) / (2.0 * h);
  EXPECT_TRUE(tvtest::compareJacobian(Jd, rate, nConstr, nPhys, 1e-7, 1e-8));

  auto hht = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings);
  ASSERT_TRUE(hht);
  const MBM_SparseMat_CSR3* A = hht->getPointerToSparseJacobian();
  EXPECT_EQ(A->numRows, nPhys + nConstr);
  EXPECT_EQ(A->numCols, nPhys + nConstr);
  for (unsigned i = nPhys; i < A->numRows; ++i)
    for (int p = A->rowStart[i] - 1; p < A->rowStart[i + 1] - 1; ++p)
      EXPECT_LE(A->columnIndex[p], static_cast<int>(nPhys)) << "constraint row " << i;
  // its C_q cell, on the pieces that its C_q^T cell gathered, holds the C_q of a cell alone
  const std::vector<double> whole = assembled(hht.get());
  const unsigned n = nPhys + nConstr;
  for (unsigned i = 0; i < nConstr; ++i)
    for (unsigned j = 0; j < nPhys; ++j)
      EXPECT_EQ(whole[nPhys + i + j * n], 2.3 * J[i + j * nConstr]) << i << ", " << j;
}

// The values are linear in the scaling values, and the scaling value of an entry changes
// exactly that entry's contribution; a zero scaling adds nothing, also in constraint cells.
TEST_F(GlobalMatrix, ScalingValuesActOnTheirKindsOnly) {
  auto m = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings);
  ASSERT_TRUE(m);
  const std::vector<double> base = assembled(m.get());
  EXPECT_EQ(assembled(m.get()), base);

  std::vector<double> zeros(hhtKinds.size(), 0.0);
  ASSERT_TRUE(m->setScalingValues(&zeros));
  const std::vector<double> none = assembled(m.get());
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](double v) { return v == 0.0; }));

  for (unsigned k = 0; k < hhtKinds.size(); ++k) {
    SCOPED_TRACE(hhtKinds[k]);
    std::vector<double> unit(hhtKinds.size(), 0.0);
    unit[k] = 1.0;
    ASSERT_TRUE(m->setScalingValues(&unit));
    const std::vector<double> alone = assembled(m.get());
    std::vector<double> raised(hhtScalings);
    raised[k] += 1.0;
    ASSERT_TRUE(m->setScalingValues(&raised));
    const std::vector<double> shifted = assembled(m.get());
    for (std::size_t p = 0; p < base.size(); ++p)
      ASSERT_NEAR(shifted[p] - base[p], alone[p], 1e-12 * (1.0 + std::fabs(base[p]))) << p;
  }
  // kinds without pieces in the model (106, 107: no flexible body) add nothing
  for (unsigned k : {4u, 7u}) {
    std::vector<double> unit(hhtKinds.size(), 0.0);
    unit[k] = 1.0;
    m->setScalingValues(&unit);
    const std::vector<double> alone = assembled(m.get());
    EXPECT_TRUE(std::all_of(alone.begin(), alone.end(), [](double v) { return v == 0.0; }));
  }
}

// Kinds 103 and 104 take a body's velocity-inertia pieces only while the body regards them,
// as the flag stands at each update.
TEST_F(GlobalMatrix, VelocityInertiaKindsFollowEachBodysFlag) {
  const double s103 = 0.6, s104 = -1.4;
  auto m = makeMatrix(model, 1, 1, {103, 104}, {0, 0}, {0, 0}, {s103, s104});
  ASSERT_TRUE(m);
  MBS_Body* flagged = model->bodies[3];
  ASSERT_FALSE(flagged->regardVelocityInertiaForcesInsideJacobian);
  for (bool regard : {false, true, false}) {
    SCOPED_TRACE(regard);
    flagged->regardVelocityInertiaForcesInsideJacobian = regard;
    const std::vector<double> D = assembled(m.get());
    std::vector<double> expected(static_cast<std::size_t>(nPhys) * nPhys, 0.0);
    for (unsigned b = 0; b < model->getNumOfBodies(); ++b) {
      const MBS_Body* body = model->bodies[b];
      if (body->isZeroInertiaRigidBody() || !body->regardVelocityInertiaForcesInsideJacobian)
        continue;
      for (const auto& term : {std::make_pair(body->Qvv_q, s103), {body->Qvv_qd, s104}})
        for (unsigned i = 0; i < 2; ++i)
          for (unsigned k = 0; k < 2; ++k) {
            const MBM_DenseStandAloneMatrix* X = term.first->blocks[i][k];
            if (X == nullptr) continue;
            for (unsigned a = 0; a < X->numRows; ++a)
              for (unsigned j = 0; j < X->numCols; ++j)
                expected[7 * b + 3 * i + a + (7 * b + 3 * k + j) * nPhys] +=
                    term.second * X->getValue(a, j);
          }
    }
    EXPECT_TRUE(tvtest::compareJacobian(D, expected, nPhys, nPhys, 1e-12, 1e-12));
  }
}

TEST_F(GlobalMatrix, ScalingSettersRefuseWrongSizes) {
  auto m = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings);
  ASSERT_TRUE(m);
  const std::vector<double> base = assembled(m.get());
  std::vector<double> longer(hhtKinds.size() + 1, 0.0), shorter(hhtKinds.size() - 1, 0.0);
  EXPECT_FALSE(m->setScalingValues(&longer));
  EXPECT_FALSE(m->setScalingValues(&shorter));
  EXPECT_FALSE(m->setScalingValues(nullptr));
  EXPECT_FALSE(m->setScalingValue_i(static_cast<unsigned>(hhtKinds.size()), 0.0));
  EXPECT_EQ(assembled(m.get()), base);
  EXPECT_TRUE(m->setScalingValue_i(0, 0.0));
  EXPECT_NE(assembled(m.get()), base);
}

// A piece whose block is replaced after the matrix was built is read through its new block:
// the matrix then holds what one built afterwards holds.
TEST_F(GlobalMatrix, UpdateReadsABlockReplacedAfterConstruction) {
  auto m = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings);
  ASSERT_TRUE(m);
  const std::vector<double> base = assembled(m.get());
  // the mass is constant: the new diagonal stays 7
  model->bodies[0]->massMatrix->createBlock(0, 0, "MBM_DiagonalDenseMatrix", 3, 3, 7.0);
  auto fresh = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings);
  ASSERT_TRUE(fresh);
  const std::vector<double> changed = assembled(m.get());
  EXPECT_NE(changed, base);
  EXPECT_EQ(changed, assembled(fresh.get()));
}

// Two bodies held by a translational and a rotational lock, in a state off the initial one: the
// (C_q^T lambda)_q cell is the sum of the locks' pieces, each placed at its body pair, also where
// a piece is the transpose of another (and the cell reads that other piece's blocks).
TEST(GlobalMatrixOfLocks, ConstraintTermsAreTheSumsOfTheLocksPieces) {
  MBS_TestModel built(rigidBodyBlock("A", "1", "2.0", "0, 0, 0") +
                      rigidBodyBlock("B", "2", "3.0", "1, 0.5, 0") +
                      "Constraint Generic\nConstraintID = 1\nBodyIDs = 1, 2\n"
                      "Location = 0.4, 0.3, 0.1\n"
                      "ConstraintOrientation = 1, 0.2, 0, 0.1, 1, 0.3, 0, 0.2, 1\n"
                      "dxFixed = yes\ndzFixed = yes\nayFixed = yes\nEndConstraint\n");
  MBS_InternalModel* model = built.internal();
  ASSERT_EQ(model->getNumOfExternalConstraints(), 3u) << built.status();
  auto m = makeMatrix(model, 1, 1, {110}, {0}, {0}, {1.0});
  ASSERT_TRUE(m);

  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  MBS_ModelConstraintDofVector lambda(model), c(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  const unsigned n = q.getNumOfDof();
  for (unsigned i = 0; i < n; ++i) q.wholeVector->data[i] += 0.1 * std::sin(1.7 * i + 0.4);
  fill(qdd.wholeVector, 1.0, 0.9);
  fill(lambda.wholeVector, 2.0, 1.3);
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &qd, &qdd, &c);
  model->updateMatricesForJacobian(0.0, &q, &qd, &qdd, &lambda);
  m->update();

  std::vector<double> expected(static_cast<std::size_t>(n) * n, 0.0);
  bool transposedPieces = false;
  for (const MBS_ExtConstraint* lock : model->externalConstraints) {
    for (std::size_t p = 0; p < lock->CqTLe_qPieces.size(); ++p) {
      const MBS_GeneralBodyBodyMatrix* piece = lock->CqTLe_qPieces[p];
      if (piece->transposeOf != nullptr) transposedPieces = true;
      const unsigned row0 = 7 * lock->CqTLe_qRowBodyIndices[p];
      const unsigned col0 = 7 * lock->CqTLe_qColBodyIndices[p];
      for (unsigned r = 0; r < 2; ++r)
        for (unsigned k = 0; k < 2; ++k) {
          const MBM_DenseStandAloneMatrix* X = piece->blocks[r][k];
          if (X == nullptr) continue;
          for (unsigned i = 0; i < X->numRows; ++i)
            for (unsigned j = 0; j < X->numCols; ++j)
              expected[row0 + 3 * r + i + (col0 + 3 * k + j) * n] += X->data[i + j * X->numRows];
        }
    }
  }
  EXPECT_TRUE(transposedPieces);
  const std::vector<double> D = dense(m->getPointerToSparseJacobian());
  ASSERT_EQ(D.size(), expected.size());
  for (std::size_t k = 0; k < D.size(); ++k)
    EXPECT_NEAR(D[k], expected[k], 1e-14 * (1.0 + std::fabs(expected[k]))) << k;
}

// A chain of rigid bodies held by hinge-like locks, long enough for the Jacobian walk to split
// into parts, with a force between its first bodies: the matrix updated with the walk has the
// values, bit for bit, of the walk followed by the update, in the plain and the modified-HHT
// sums, also when a block was replaced after the plan was made; and the sums through the
// blocks (the plan bypassed by the replaced block) have the bits of the plan of a matrix made
// after the replacement.
TEST(GlobalMatrixOfChain, UpdateWithTheJacobianWalkHasTheValuesOfTheWalkThenTheUpdate) {
  const unsigned nBodies = 70;
  std::string text;
  for (unsigned b = 1; b <= nBodies; ++b)
    text += rigidBodyBlock("B" + std::to_string(b), std::to_string(b), "2.0",
                           std::to_string(0.5 * b) + ", 0, 0");
  for (unsigned b = 1; b < nBodies; ++b)
    text += "Constraint Generic\nConstraintID = " + std::to_string(b) +
            "\nBodyIDs = " + std::to_string(b) + ", " + std::to_string(b + 1) +
            "\nLocation = " + std::to_string(0.5 * b + 0.25) + ", 0, 0\n" +
            "dxFixed = yes\ndyFixed = yes\ndzFixed = yes\naxFixed = yes\nayFixed = yes\n"
            "EndConstraint\n";
  MBS_TestModel built(text);
  MBS_InternalModel* model = built.internal();
  ASSERT_EQ(model->getNumOfExternalConstraints(), 5u * (nBodies - 1)) << built.status();
  model->forces.push_back(new TestForce(model, 0, 1, 5.0, 0.7, 0.3, 0.4));
  model->countModelDofs();

  MBS_ModelPhysicalDofVector q(model), qd(model), qdd(model);
  MBS_ModelConstraintDofVector lambda(model), c(model);
  // other accelerations and multipliers, so that a piece read before its part is formed shows
  MBS_ModelPhysicalDofVector otherQdd(model);
  MBS_ModelConstraintDofVector otherLambda(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  for (unsigned i = 0; i < q.getNumOfDof(); ++i)
    q.wholeVector->data[i] += 0.05 * std::sin(1.7 * i + 0.4);
  fill(qd.wholeVector, 0.8, 1.3);
  fill(qdd.wholeVector, 1.0, 0.9);
  fill(lambda.wholeVector, 2.0, 1.3);
  fill(otherQdd.wholeVector, -0.6, 0.4);
  fill(otherLambda.wholeVector, 1.5, 0.2);
  std::vector<MBM_GeneralDenseMatrix> P(nBodies, MBM_GeneralDenseMatrix(4, 4, 0.0));
  std::vector<MBM_GeneralDenseMatrix*> corrections;
  for (unsigned b = 0; b < nBodies; ++b) {
    for (unsigned k = 0; k < 16; ++k) P[b].data[k] = std::cos(1.0 + 0.37 * k + b);
    corrections.push_back(&P[b]);
  }
  const double t = 0.5;
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(t, &q, &qd, &qdd, &c);

  for (int replaced = 0; replaced < 2; ++replaced) {
    for (bool modifiedHHT : {false, true}) {
      SCOPED_TRACE(std::to_string(replaced) + (modifiedHHT ? " modified" : " plain"));
      auto walkThenUpdate =
          makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings, modifiedHHT);
      auto withWalk = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings, modifiedHHT);
      ASSERT_TRUE(walkThenUpdate && withWalk);
      if (replaced) {
        // a new block for a body of the last part; the plans still point at the old one
        model->bodies[nBodies - 2]->MQdd_q->createBlock(1, 1, "MBM_GeneralDenseMatrix", 4, 4, 0.0);
      }
      model->updateMatricesForJacobian(t, &q, &qd, &qdd, &lambda);
      if (modifiedHHT)
        walkThenUpdate->updateForModifiedHHT(corrections.data());
      else
        walkThenUpdate->update();
      const std::vector<double> expected = values(walkThenUpdate->getPointerToSparseJacobian());
      if (replaced) {
        auto planned =
            makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings, modifiedHHT);
        ASSERT_TRUE(planned);
        if (modifiedHHT)
          planned->updateForModifiedHHT(corrections.data());
        else
          planned->update();
        EXPECT_EQ(values(planned->getPointerToSparseJacobian()), expected);
      }
      model->updateMatricesForJacobian(t, &q, &qd, &otherQdd, &otherLambda);
      withWalk->updateWithJacobian(model, t, &q, &qd, &qdd, &lambda, modifiedHHT,
                                   corrections.data());
      EXPECT_GE(model->jacobianParts(), 3u);
      EXPECT_EQ(values(withWalk->getPointerToSparseJacobian()), expected);
    }
  }
}

// With the modified-HHT flag, kinds 104 and 109 put -(X P) into their Euler-parameter columns
// instead of s X, whatever s; every other kind and cell is as in the plain update. update()
// refreshes only the constraint cells of such a matrix, and kind 111 adds nothing.
TEST_F(GlobalMatrix, ModifiedHHTReplacesTheRotationalColumnsOfItsKinds) {
  std::vector<MBM_GeneralDenseMatrix> P(model->getNumOfBodies(), MBM_GeneralDenseMatrix(4, 4, 0.0));
  std::vector<MBM_GeneralDenseMatrix*> corrections;
  for (unsigned b = 0; b < P.size(); ++b) {
    for (unsigned k = 0; k < 16; ++k) P[b].data[k] = std::cos(1.0 + 0.37 * k + b);
    corrections.push_back(&P[b]);
  }
  for (double s104 : {0.5, 0.0}) {
    SCOPED_TRACE(s104);
    std::vector<double> scalings(hhtScalings);
    scalings[9] = s104;
    auto plain = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, scalings, false);
    auto modified = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, scalings, true);
    ASSERT_TRUE(plain && modified);
    const unsigned n = nPhys + nConstr;
    const std::vector<double> reference = assembled(plain.get());
    modified->updateForModifiedHHT(corrections.data());
    const std::vector<double> D = dense(modified->getPointerToSparseJacobian());

    // expected: reference - s X + (-(X P)) on the rotational columns of the pieces of 104, 109
    std::vector<double> expected(reference);
    auto replace = [&](const MBS_GeneralBodyBodyMatrix* X, unsigned row, unsigned col, double s) {
      const unsigned rowStart = 7 * row, colStart = 7 * col + 3;
      for (unsigned i = 0; i < 2; ++i) {
        const MBM_DenseStandAloneMatrix* Xi = X->blocks[i][R];
        if (Xi == nullptr) continue;
        const unsigned first = rowStart + (i == 0 ? 0 : 3);
        for (unsigned a = 0; a < Xi->numRows; ++a)
          for (unsigned j = 0; j < 4; ++j) {
            double XP = 0.0;
            for (unsigned l = 0; l < 4; ++l) XP += Xi->getValue(a, l) * P[col].data[l + 4 * j];
            expected[first + a + (colStart + j) * n] += -XP - s * Xi->getValue(a, j);
          }
      }
    };
    for (unsigned b = 0; b < model->getNumOfBodies(); ++b) {
      const MBS_Body* body = model->bodies[b];
      if (body->isZeroInertiaRigidBody() || !body->regardVelocityInertiaForcesInsideJacobian)
        continue;
      replace(body->Qvv_qd, b, b, s104);
    }
    const MBS_Force* force = model->forces[0];
    for (unsigned j = 0; j < force->rowBodyIndices.size(); ++j)
      replace(force->dQdqdPieces[j], force->rowBodyIndices[j], force->colBodyIndices[j],
              scalings[8]);
    EXPECT_TRUE(tvtest::compareJacobian(D, expected, n, n, 1e-12, 1e-12));
  }

  auto modified = makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings, true);
  ASSERT_TRUE(modified);
  const std::vector<double> full =
      assembled(makeMatrix(model, 2, 2, hhtKinds, hhtRows, hhtCols, hhtScalings).get());
  const std::vector<double> D = assembled(modified.get());
  const unsigned n = nPhys + nConstr;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      const double v = D[i + j * n];
      if (i < nPhys && j < nPhys)
        EXPECT_TRUE(v == 0.0 || v == 1.0) << i << ", " << j;  // untouched since construction
      else
        EXPECT_EQ(v, full[i + j * n]) << i << ", " << j;
    }

  auto kinematic = makeMatrix(model, 1, 1, {111}, {0}, {0}, {1.0}, true);
  ASSERT_TRUE(kinematic);
  kinematic->updateForModifiedHHT(corrections.data());
  const std::vector<double> K = values(kinematic->getPointerToSparseJacobian());
  EXPECT_TRUE(std::all_of(K.begin(), K.end(), [](double v) { return v == 0.0; }));
}

// C_q x over the pieces of a physical x constraint procedure equals the assembled C_q times x
// (Cdot_q x for kind 202).
TEST_F(GlobalMatrix, CqTimesPhysicalVectorOverAProcedure) {
  for (unsigned kind : {201u, 202u}) {
    SCOPED_TRACE(kind);
    auto m =
        makeMatrix(model, 2, 2, {101, kind, kind + 100}, {0, 0, 1}, {0, 1, 0}, {1.0, 1.0, 1.0});
    ASSERT_TRUE(m);
    // the procedures count the pairs of the pattern, which has no position twice
    EXPECT_EQ(m->getPointerToSparseJacobian()->nnz, m->proceduresClass1[0]->patternSize() +
                                                        m->proceduresClass2[0]->patternSize() +
                                                        m->proceduresClass3[0]->patternSize());
    const std::vector<double> D = assembled(m.get());
    MBS_ModelPhysicalDofVector x(model);
    fill(x.wholeVector, 1.0, 0.9);
    MBS_ModelConstraintDofVector product(model);
    MBS_Math math;
    m->proceduresClass2[0]->multiplyCq(&math, &x, &product);

    const unsigned n = nPhys + nConstr;
    for (unsigned i = 0; i < nConstr; ++i) {
      double expected = 0.0;
      for (unsigned j = 0; j < nPhys; ++j)
        expected += D[nPhys + i + j * n] * x.wholeVector->data[j];
      EXPECT_NEAR(product.wholeVector->data[i], expected, 1e-12) << "row " << i;
    }
  }
}

// Without pieces of the kind a constraint's rows keep their values; a model without external
// constraints has only its inner rows.
TEST(GlobalMatrixByHand, CqTimesVectorKeepsRowsWithoutPieces) {
  MBS_TestModel built(rigidBodyBlock("Body_A", "1"));
  MBS_InternalModel* model = built.internal();
  MBS_ModelPhysicalDofVector x(model), q(model), qd(model);
  model->copyInitialDataIntoPhysicalDofVector(&q, &qd);
  fill(x.wholeVector, 1.0, 0.9);
  MBS_Math math;
  {
    MBS_ModelConstraintDofVector c(model), product(model);
    model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &qd, &qd, &c);
    auto m = makeMatrix(model, 1, 1, {201}, {0}, {0}, {1.0});
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->proceduresClass2[0]->externalPieces.empty());
    m->proceduresClass2[0]->multiplyCq(&math, &x, &product);
    // 2 e . x_r with e = (1, 0, 0, 0)
    EXPECT_DOUBLE_EQ(product.wholeVector->data[0], 2.0 * x.rotationalViews[0]->data[0]);
  }

  auto block = constraintBlock("1, 0");
  model->externalConstraints.push_back(new TestSingleBodyConstraint(block.get(), model, 0, false));
  model->countModelDofs();
  MBS_ModelConstraintDofVector c(model), lambda(model), product(model);
  model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &q, &qd, &qd, &c);
  model->updateMatricesForJacobian(0.0, &q, &qd, &qd, &lambda);
  auto m = makeMatrix(model, 1, 1, {202}, {0}, {0}, {1.0});
  ASSERT_TRUE(m);
  product.wholeVector->data[1] = -7.0;
  m->proceduresClass2[0]->multiplyCq(&math, &x, &product);
  EXPECT_EQ(product.wholeVector->data[1], -7.0);
  // 2 ed . x_r
  double expected = 0.0;
  for (unsigned i = 0; i < 4; ++i)
    expected += 2.0 * qd.rotationalViews[0]->data[i] * x.rotationalViews[0]->data[i];
  EXPECT_DOUBLE_EQ(product.wholeVector->data[0], expected);
}

// Lists that break a precondition are refused: no matrix, no entries, updates do nothing.
TEST_F(GlobalMatrix, RefusesInputThatBreaksAPrecondition) {
  struct Case {
    const char* what;
    unsigned blockRows, blockCols;
    std::vector<unsigned> kinds, rows, cols;
    std::vector<double> scalings;
  };
  const Case cases[] = {
      {"lists of unequal length", 1, 1, {101, 102}, {0, 0}, {0}, {1, 1}},
      {"no entry", 1, 1, {}, {}, {}, {}},
      {"block row outside the grid", 1, 1, {101}, {1}, {0}, {1}},
      {"block column outside the grid", 2, 2, {101, 201, 301}, {0, 0, 1}, {0, 2, 0}, {1, 1, 1}},
      {"block column without entry", 2, 2, {101, 301}, {0, 1}, {0, 0}, {1, 1}},
      {"unknown kind", 1, 1, {112}, {0}, {0}, {1}},
      {"mixed classes in a cell", 1, 1, {101, 201}, {0, 0}, {0, 0}, {1, 1}},
      {"two entries in a constraint cell",
       2,
       2,
       {101, 201, 202, 301},
       {0, 0, 0, 1},
       {0, 1, 1, 0},
       {1, 1, 1, 1}},
      {"block column of two extents", 2, 1, {101, 201}, {0, 1}, {0, 0}, {1, 1}},
      {"grid far beyond the entries", 1000000, 1000000, {101}, {0}, {0}, {1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<unsigned> kinds(k.kinds), rows(k.rows), cols(k.cols);
    std::vector<double> scalings(k.scalings);
    MBS_GlobalModelMatrix m(model, k.blockRows, k.blockCols, &kinds, &rows, &cols, &scalings,
                            false);
    EXPECT_FALSE(m.isValid());
    EXPECT_EQ(m.getPointerToSparseJacobian(), nullptr);
    EXPECT_EQ(m.numOfEntries, 0u);
    EXPECT_FALSE(m.setScalingValue_i(0, 1.0));
    m.update();
    m.updateForModifiedHHT(nullptr);
  }
  std::vector<unsigned> kinds{101}, rows{0}, cols{0};
  std::vector<double> scalings{1.0};
  EXPECT_FALSE(
      MBS_GlobalModelMatrix(nullptr, 1, 1, &kinds, &rows, &cols, &scalings, false).isValid());
  EXPECT_FALSE(
      MBS_GlobalModelMatrix(model, 1, 1, &kinds, nullptr, &cols, &scalings, false).isValid());
}

// Element lists that do not fit the kinds are refused rather than read past their ends or
// placed twice; an empty C_q^T-dot entry is skipped.
TEST_F(GlobalMatrix, RefusesElementListsThatDoNotFit) {
  auto all = [&](unsigned kind) {
    return makeMatrix(model, 1, 1, {kind}, {0}, {0}, {1.0}) != nullptr;
  };
  ASSERT_TRUE(all(108) && all(110) && all(111) && all(201));

  MBS_ExtConstraint* pair = model->externalConstraints[0];
  const auto bodies = pair->CqTBodyIndices;
  pair->CqTBodyIndices = {bodies[0], bodies[0]};
  EXPECT_FALSE(all(201));
  EXPECT_FALSE(all(302));
  pair->CqTBodyIndices = {bodies[0], 9};
  EXPECT_FALSE(all(301));
  pair->CqTBodyIndices = bodies;

  pair->CqTLe_qPieces.pop_back();
  EXPECT_FALSE(all(110));
  pair->CqTLe_qPieces.push_back(static_cast<TestBodyBodyConstraint*>(pair)->CqTLe_q_22);

  MBS_Force* force = model->forces[0];
  force->rowBodyIndices[1] = 4;
  EXPECT_FALSE(all(108));
  force->rowBodyIndices[1] = 0;
  MBS_GeneralBodyBodyMatrix* last = force->dQdqdPieces.back();
  force->dQdqdPieces.pop_back();
  EXPECT_FALSE(all(109));
  EXPECT_TRUE(all(108));
  force->dQdqdPieces.push_back(last);

  MBS_Body* body = model->bodies[1];
  MBS_GeneralBodyBodyMatrix* kinematic = body->pieceList.back();
  body->pieceList.pop_back();
  EXPECT_FALSE(all(111));
  EXPECT_TRUE(all(101));
  body->pieceList.push_back(kinematic);

  MBS_ExtConstraint* ground = model->externalConstraints[1];
  MBS_General_CqT* rate = ground->CqTdTPieces[0];
  ground->CqTdTPieces[0] = nullptr;
  EXPECT_TRUE(all(202));
  ground->CqTdTPieces[0] = rate;
}
