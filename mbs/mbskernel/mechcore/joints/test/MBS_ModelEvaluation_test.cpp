// The model's loops over its elements against the elements' own calls, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MBS_BodyCommons.h"
#include "MBS_LockTestBench.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_TransFix.h"

using namespace locktest;

namespace {

// adds lambda_0 times (1, 2, ..., 7) to body 0 through its own getConstraintForces
struct MarkerConstraint : MBS_ExtConstraint {
  explicit MarkerConstraint(MBS_Model* m) : MBS_ExtConstraint(nullptr, m, 0, 1) {}
  void getConstraintForces(MBS_ModelConstraintDofVector* lambda,
                           MBS_ModelPhysicalDofVector* out) override {
    const double l = lambda->externalViews[0]->data[0];
    for (unsigned i = 0; i < 7; ++i) out->bodyViews[0]->data[i] += (i + 1.0) * l;
  }
};

// writes 7 into its row through its own residual call
struct MarkedRowConstraint : MBS_ExtConstraint {
  MarkedRowConstraint(MBS_Model* m, unsigned index) : MBS_ExtConstraint(nullptr, m, index, 1) {}
  void getAndUpdateConstraints(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*,
                               MBS_ModelConstraintDofVector* c) override {
    c->externalViews[constraintIndex]->data[0] = 7.0;
  }
};

std::vector<double> values(const MBM_DenseVector* v) {
  return std::vector<double>(v->data, v->data + v->size);
}

// a chain of three bodies: two spherical joints (three one-row locks each, one with two more
// rows holding the axes) and a point of body 3 held on a plane of the ground
std::string threeBodies() {
  return body("1", {0, 0, 0}) + body("2", {1, 0.2, 0}, rotation({1, 1, 0}, 0.4)) +
         body("3", {2, -0.1, 0.3}) +
         generic("a", {"BodyIDs = 1, 2", "Location = 0.5, 0.1, 0", "dxFixed = yes", "dyFixed = yes",
                       "dzFixed = yes"}) +
         generic("b", {"BodyIDs = 2, 3", "Location = 1.5, 0, 0.1", "dxFixed = yes", "dyFixed = yes",
                       "dzFixed = yes", "axFixed = yes", "ayFixed = yes"}) +
         generic("g", {"BodyIDs = 3, 0", "Location = 2, 0, 0.5", "dzFixed = yes"});
}

// sum over the elements in the model's order of their own force calls
std::vector<double> ownConstraintForces(LockBench& b, MBS_ModelPhysicalDofVector& out) {
  std::fill(out.wholeVector->data, out.wholeVector->data + out.wholeVector->size, 0.0);
  for (unsigned i = 0; i < b.model->bodies.size(); ++i) {
    const MBS_General_CqT* CqT = b.model->bodies[i]->innerCqT;
    const double l = b.lambda.innerViews[i]->data[0];
    double* o = out.rotationalViews[i]->data;
    for (unsigned k = 0; k < 4; ++k) o[k] += CqT->blocks[1]->data[k] * l;
  }
  for (MBS_ExtConstraint* constraint : b.model->externalConstraints)
    constraint->getConstraintForces(&b.lambda, &out);
  return values(out.wholeVector);
}

// the values of every block of the C_q^T pieces of the constraints and the bodies, of the
// bodies' mass pieces and of their rotation matrices
std::vector<double> evaluatedPieces(MBS_InternalModel* model) {
  std::vector<double> all;
  auto add = [&all](const MBM_DenseMatrix* B) {
    if (B != nullptr) all.insert(all.end(), B->data, B->data + B->numRows * B->numCols);
  };
  for (const MBS_ExtConstraint* constraint : model->externalConstraints)
    for (const MBS_General_CqT* piece : constraint->CqTPieces)
      for (const MBM_DenseStandAloneMatrix* B : piece->blocks) add(B);
  for (const MBS_Body* body : model->bodies) {
    for (const MBM_DenseStandAloneMatrix* B : body->innerCqT->blocks) add(B);
    for (const auto& row : body->massMatrix->blocks)
      for (const MBM_DenseStandAloneMatrix* B : row) add(B);
    add(&body->commons->A);
  }
  return all;
}

// the values of every block of the Jacobian's pieces of the bodies and the constraints
std::vector<double> jacobianPieces(MBS_InternalModel* model) {
  std::vector<double> all;
  auto add = [&all](const MBM_DenseMatrix* B) {
    if (B != nullptr) all.insert(all.end(), B->data, B->data + B->numRows * B->numCols);
  };
  auto addPiece = [&add](const MBS_GeneralBodyBodyMatrix* piece) {
    if (piece != nullptr)
      for (const auto& row : piece->blocks)
        for (const MBM_DenseStandAloneMatrix* B : row) add(B);
  };
  for (const MBS_Body* body : model->bodies) {
    for (const MBS_GeneralBodyBodyMatrix* piece :
         {body->Qvv_q, body->Qvv_qd, body->MQdd_q, body->CqLi_q})
      addPiece(piece);
    for (const MBM_DenseStandAloneMatrix* B : body->innerCqTdT->blocks) add(B);
  }
  for (const MBS_ExtConstraint* constraint : model->externalConstraints) {
    for (const MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces) addPiece(piece);
    for (const MBS_General_CqT* piece : constraint->CqTdTPieces)
      for (const MBM_DenseStandAloneMatrix* B : piece->blocks) add(B);
  }
  return all;
}

}  // namespace

TEST(MBS_ModelEvaluation, ConstraintForcesAreTheElementsOwnSumInListOrder) {
  LockBench b(threeBodies());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 9u) << b.model->errorString;
  b.scramble(0.2);
  MBS_ModelConstraintDofVector c(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           &c);
  MBS_ModelPhysicalDofVector out(b.model), expected(b.model);

  for (double shift : {0.0, 1.3}) {
    // new multipliers between the calls; the forces follow them
    for (unsigned i = 0; i < b.lambda.getNumOfConstraints(); ++i)
      b.lambda.wholeVector->data[i] += shift * std::cos(0.7 * i);
    std::fill(out.wholeVector->data, out.wholeVector->data + out.getNumOfDof(), 7.0);
    b.model->getConstraintForces(&b.lambda, &out);
    const std::vector<double> own = ownConstraintForces(b, expected);
    EXPECT_EQ(values(out.wholeVector), own);
    EXPECT_GT(std::abs(own[9]), 0.1);
  }

  // an element that adds its own forces, put between the locks, is called in its place
  MarkerConstraint marker(b.model);
  b.model->externalConstraints.insert(b.model->externalConstraints.begin() + 4, &marker);
  b.model->getConstraintForces(&b.lambda, &out);
  const std::vector<double> own = ownConstraintForces(b, expected);
  b.model->externalConstraints.erase(b.model->externalConstraints.begin() + 4);
  EXPECT_EQ(values(out.wholeVector), own);
}

// the locks' C_q^T values lie in the model's store one after the other; the columns of the
// elements between them (a lock to the ground, and a lock built alone, which keeps its values
// itself) are read where they are, and the locks after them still read their own values
TEST(MBS_ModelEvaluation, ConstraintForcesOfOtherColumnsBetweenTheLocks) {
  const std::string model =
      body("1", {0, 0, 0}) + body("2", {1, 0.2, 0}, rotation({1, 1, 0}, 0.4)) +
      body("3", {2, -0.1, 0.3}) +
      generic("a", {"BodyIDs = 1, 2", "Location = 0.5, 0.1, 0", "dxFixed = yes", "axFixed = yes"}) +
      generic("g", {"BodyIDs = 2, 0", "Location = 1, 0, 0.5", "dzFixed = yes"}) +
      generic("b", {"BodyIDs = 2, 3", "Location = 1.5, 0, 0.1", "dyFixed = yes", "ayFixed = yes",
                    "dzFixed = yes"});
  // where the lock built alone goes in the list (none: 6)
  for (std::size_t at : {std::size_t{6}, std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(at);
    LockBench b(model);
    ASSERT_EQ(b.model->getNumOfExternalConstraints(), 6u) << b.model->errorString;
    b.scramble(0.2);
    MBS_RiBo_RiBo_TransFix alone(b.built.block("Constraint", 2), b.model, 3, 0);
    ASSERT_EQ(alone.errorString, "");
    std::vector<MBS_ExtConstraint*>& list = b.model->externalConstraints;
    if (at < 6) list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), &alone);
    b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                             &b.qd, &b.c);
    MBS_ModelPhysicalDofVector out(b.model), expected(b.model);
    std::fill(out.wholeVector->data, out.wholeVector->data + out.getNumOfDof(), 7.0);
    b.model->getConstraintForces(&b.lambda, &out);
    const std::vector<double> own = ownConstraintForces(b, expected);
    if (at < 6) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(values(out.wholeVector), own);
  }
}

// every entry starts from zero: of a body first reached by an axis lock (its Euler parameters
// alone), and of a body that no constraint reaches
TEST(MBS_ModelEvaluation, ConstraintForcesClearBodiesReachedLateOrNever) {
  LockBench b(body("1", {0, 0, 0}) + body("2", {1, 0.2, 0}, rotation({1, 1, 0}, 0.4)) +
              body("3", {2, -0.1, 0.3}) +
              generic("r", {"BodyIDs = 1, 2", "Location = 0.5, 0.1, 0", "axFixed = yes"}) +
              generic("t", {"BodyIDs = 2, 1", "Location = 0.5, 0.1, 0", "dyFixed = yes"}));
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 2u) << b.model->errorString;
  b.scramble(0.2);
  MBS_ModelConstraintDofVector c(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           &c);
  for (unsigned i = 0; i < b.lambda.getNumOfConstraints(); ++i)
    b.lambda.wholeVector->data[i] = 1.0 + 0.5 * std::cos(0.7 * i);
  MBS_ModelPhysicalDofVector out(b.model), expected(b.model);
  std::fill(out.wholeVector->data, out.wholeVector->data + out.getNumOfDof(), 7.0);
  b.model->getConstraintForces(&b.lambda, &out);
  const std::vector<double> own = ownConstraintForces(b, expected);
  EXPECT_EQ(values(out.wholeVector), own);
  // body 3: its inner piece's forces alone
  EXPECT_EQ(std::vector<double>(own.begin() + 14, own.begin() + 17), std::vector<double>(3, 0.0));
  EXPECT_NE(own[17], 0.0);
}

TEST(MBS_ModelEvaluation, ResidualEvaluationUpdatesEveryPieceAtTheNewState) {
  LockBench b(threeBodies());
  MBS_ModelConstraintDofVector c(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           &c);
  b.scramble(0.3);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           &c);
  const std::vector<double> byModel = evaluatedPieces(b.model);

  // the elements' own updates at the same state, in the order the model owes them
  for (MBS_Body* body : b.model->bodies) {
    body->commons->update(body->parameter, 0.0, &b.q, &b.qd, &b.qd);
    body->massMatrix->update(0.0, &b.q, &b.qd, &b.qd, nullptr);
    body->innerCqT->update(0.0, &b.q, &b.qd, &b.qd);
  }
  for (MBS_ExtConstraint* constraint : b.model->externalConstraints) {
    constraint->getAndUpdateConstraints(0.0, &b.q, &b.qd, &b.qd, &c);
    for (MBS_General_CqT* piece : constraint->CqTPieces) piece->update(0.0, &b.q, &b.qd, &b.qd);
  }
  EXPECT_EQ(byModel, evaluatedPieces(b.model));
}

// the pieces that the constraints form with their rows are updated on their own when the
// evaluation forms no rows
TEST(MBS_ModelEvaluation, ResidualEvaluationWithoutRowsUpdatesEveryPiece) {
  LockBench b(threeBodies());
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           nullptr);
  b.scramble(0.3);
  const std::vector<double> before = evaluatedPieces(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           nullptr);
  const std::vector<double> byModel = evaluatedPieces(b.model);
  EXPECT_NE(byModel, before);
  for (MBS_ExtConstraint* constraint : b.model->externalConstraints)
    for (MBS_General_CqT* piece : constraint->CqTPieces) piece->update(0.0, &b.q, &b.qd, &b.qd);
  EXPECT_EQ(byModel, evaluatedPieces(b.model));
}

TEST(MBS_ModelEvaluation, JacobianUpdateUpdatesEveryPieceAtTheNewState) {
  LockBench b(threeBodies());
  // body 2 leaves its velocity-inertia pieces out of the Jacobian
  b.model->bodies[1]->regardVelocityInertiaForcesInsideJacobian = false;
  MBS_ModelConstraintDofVector c(b.model);
  auto evaluate = [&] {
    b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                             &b.qd, &c);
    b.model->updateMatricesForJacobian(0.0, &b.q, &b.qd, &b.qd, &b.lambda);
  };
  evaluate();
  b.scramble(0.3);
  evaluate();
  const std::vector<double> byModel = jacobianPieces(b.model);

  for (MBS_Body* body : b.model->bodies) {
    if (body->regardVelocityInertiaForcesInsideJacobian) {
      body->Qvv_q->update(0.0, &b.q, &b.qd, &b.qd, nullptr);
      body->Qvv_qd->update(0.0, &b.q, &b.qd, &b.qd, nullptr);
    }
    body->MQdd_q->update(0.0, &b.q, &b.qd, &b.qd, nullptr);
    body->CqLi_q->update(0.0, &b.q, &b.qd, &b.qd, &b.lambda);
    body->innerCqTdT->update(0.0, &b.q, &b.qd, &b.qd);
  }
  for (MBS_ExtConstraint* constraint : b.model->externalConstraints) {
    for (MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces)
      piece->update(0.0, &b.q, &b.qd, &b.qd, &b.lambda);
    for (MBS_General_CqT* piece : constraint->CqTdTPieces) piece->update(0.0, &b.q, &b.qd, &b.qd);
  }
  EXPECT_EQ(byModel, jacobianPieces(b.model));

  // body 2's velocity-inertia pieces kept the first state: updated now, they change
  const std::vector<double> kept = jacobianPieces(b.model);
  b.model->bodies[1]->Qvv_q->update(0.0, &b.q, &b.qd, &b.qd, nullptr);
  EXPECT_NE(kept, jacobianPieces(b.model));
}

// the Jacobian pieces the model's walk forms are those of the elements' own updates, for the
// model's vectors and for vectors of other layouts, at a state the residual has not seen
TEST(MBS_ModelEvaluation, JacobianPiecesAreTheElementsOwnPieces) {
  LockBench b(threeBodies());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 9u) << b.model->errorString;
  b.scramble(0.3);
  MBS_ModelConstraintDofVector c(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd, &b.qd,
                                                                           &c);
  // body 1 with two modal coordinates, the three bodies in their order
  auto withModes = [](MBS_ModelPhysicalDofVector& from) {
    auto v = std::make_unique<MBS_ModelPhysicalDofVector>(std::vector<unsigned>{3, 3, 3},
                                                          std::vector<unsigned>{4, 4, 4},
                                                          std::vector<unsigned>{2, 0, 0});
    for (unsigned body = 0; body < 3; ++body)
      for (unsigned kind = 0; kind < 2; ++kind)
        for (unsigned k = 0; k < 3 + kind; ++k)
          LockBench::part(*v, body, kind)[k] = LockBench::part(from, body, kind)[k];
    return v;
  };
  std::unique_ptr<MBS_ModelPhysicalDofVector> q2 = withModes(b.q), qd2 = withModes(b.qd);
  // the multipliers with one more row at the end
  MBS_ModelConstraintDofVector lambda2({1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  std::copy(b.lambda.wholeVector->data, b.lambda.wholeVector->data + b.lambda.wholeVector->size,
            lambda2.wholeVector->data);
  struct Case {
    const char* name;
    MBS_ModelPhysicalDofVector *q, *qd;
    MBS_ModelConstraintDofVector* lambda;
  };
  const Case cases[] = {{"model's vectors", &b.q, &b.qd, &b.lambda},
                        {"q and qd with modes", q2.get(), qd2.get(), &b.lambda},
                        {"qd with modes", &b.q, qd2.get(), &b.lambda},
                        {"lambda with another row", &b.q, &b.qd, &lambda2},
                        {"model's vectors again", &b.q, &b.qd, &b.lambda}};
  double shift = 0.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // a new state for both layouts, which no residual has been formed at
    shift += 0.05;
    for (unsigned i = 0; i < b.q.wholeVector->size; ++i)
      b.q.wholeVector->data[i] += shift * std::sin(2.3 * i);
    for (unsigned body = 0; body < 3; ++body)
      for (unsigned kind = 0; kind < 2; ++kind)
        for (unsigned i = 0; i < 3 + kind; ++i)
          LockBench::part(*q2, body, kind)[i] = LockBench::part(b.q, body, kind)[i];
    const std::vector<double> before = jacobianPieces(b.model);
    b.model->updateMatricesForJacobian(0.0, k.q, k.qd, k.qd, k.lambda);
    const std::vector<double> byModel = jacobianPieces(b.model);
    EXPECT_NE(byModel, before);
    for (MBS_Body* body : b.model->bodies) {
      body->Qvv_q->update(0.0, k.q, k.qd, k.qd, nullptr);
      body->Qvv_qd->update(0.0, k.q, k.qd, k.qd, nullptr);
      body->MQdd_q->update(0.0, k.q, k.qd, k.qd, nullptr);
      body->CqLi_q->update(0.0, k.q, k.qd, k.qd, k.lambda);
      body->innerCqTdT->update(0.0, k.q, k.qd, k.qd);
    }
    for (MBS_ExtConstraint* constraint : b.model->externalConstraints) {
      for (MBS_GeneralBodyBodyMatrix* piece : constraint->CqTLe_qPieces)
        piece->update(0.0, k.q, k.qd, k.qd, k.lambda);
      for (MBS_General_CqT* piece : constraint->CqTdTPieces) piece->update(0.0, k.q, k.qd, k.qd);
    }
    EXPECT_EQ(byModel, jacobianPieces(b.model));
  }
}

// the rows and the C_q^T values the model's residual walk forms are those of each element's own
// call, for the model's vectors, for vectors of another layout and with an element of another
// kind put between the locks
TEST(MBS_ModelEvaluation, ResidualRowsAreTheElementsOwnRows) {
  LockBench b(threeBodies());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 9u) << b.model->errorString;
  b.scramble(0.3);
  auto check = [&b](MBS_ModelPhysicalDofVector& q, MBS_ModelConstraintDofVector& c) {
    std::fill(c.wholeVector->data, c.wholeVector->data + c.wholeVector->size, 5.0);
    b.model->getAndUpdateConstraints(0.0, &q, &q, nullptr, &c);
    const std::vector<double> rows = values(c.externalView);
    const std::vector<double> pieces = evaluatedPieces(b.model);
    std::fill(c.wholeVector->data, c.wholeVector->data + c.wholeVector->size, 5.0);
    for (MBS_ExtConstraint* constraint : b.model->externalConstraints)
      constraint->getAndUpdateConstraints(0.0, &q, &q, nullptr, &c);
    EXPECT_EQ(rows, values(c.externalView));
    EXPECT_EQ(pieces, evaluatedPieces(b.model));
    for (double row : rows) EXPECT_NE(row, 5.0);
  };
  // body 1 with two modal coordinates, and the three bodies in their order
  MBS_ModelPhysicalDofVector other({3, 3, 3}, {4, 4, 4}, {2, 0, 0});
  for (unsigned body = 0; body < 3; ++body)
    for (unsigned kind = 0; kind < 2; ++kind)
      for (unsigned k = 0; k < 3 + kind; ++k)
        LockBench::part(other, body, kind)[k] = LockBench::part(b.q, body, kind)[k];
  for (MBS_ModelPhysicalDofVector* q : {&b.q, &other, &b.q}) {
    SCOPED_TRACE(q == &other ? "other layout" : "model's layout");
    check(*q, b.c);
  }

  // an element with a row of its own (the last) put between the locks is called in its place
  MarkedRowConstraint marked(b.model, 9);
  b.model->externalConstraints.insert(b.model->externalConstraints.begin() + 4, &marked);
  MBS_ModelConstraintDofVector c({1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  check(b.q, c);
  EXPECT_EQ(c.externalViews[9]->data[0], 7.0);
  b.model->externalConstraints.erase(b.model->externalConstraints.begin() + 4);
}

// a lock built alone keeps its terms itself; it forms the same row, views and pieces as the
// model's lock of the same block, whose terms the model keeps in its arrays
TEST(MBS_ModelEvaluation, LocksBuiltAloneAgreeWithTheModelsLocks) {
  LockBench b(threeBodies());
  ASSERT_EQ(b.model->getNumOfExternalConstraints(), 9u) << b.model->errorString;
  b.scramble(0.3);
  IO_DataModelBlock* block = b.built.block("Constraint", 1);
  // block b: dx, ax, dy, ay, dz as constraints 3 to 7
  struct Case {
    unsigned index;
    bool translational;
    unsigned direction;
  };
  const Case cases[] = {{3, true, 0}, {4, false, 0}, {5, true, 1}, {6, false, 1}, {7, true, 2}};
  // the row, then the lock's 3-vectors
  auto views = [](const MBM_DenseVector* row, const std::vector<const double*>& list) {
    std::vector<double> all(row->data, row->data + row->size);
    for (const double* v : list) all.insert(all.end(), v, v + 3);
    return all;
  };
  auto state = [&](MBS_BodyBodyConstraint* lock) {
    MBS_ModelConstraintDofVector c(b.model);
    lock->getAndUpdateConstraints(0.0, &b.q, &b.qd, nullptr, &c);
    for (MBS_General_CqT* piece : lock->CqTdTPieces) piece->update(0.0, &b.q, &b.qd, nullptr);
    for (MBS_GeneralBodyBodyMatrix* piece : lock->CqTLe_qPieces)
      piece->update(0.0, &b.q, &b.qd, nullptr, &b.lambda);
    std::vector<double> all = values(c.externalView);
    if (auto* t = dynamic_cast<MBS_RiBo_RiBo_TransFix*>(lock))
      all = views(c.externalView,
                  {t->localAxisBody1(), t->axisBody1(), t->localPointBody2(), t->pointBody2(),
                   t->pointOffset(), t->rotatedPointBody2(), t->localPointBody1(),
                   t->outputPointBody1(), t->outputPointBody2()});
    if (auto* r = dynamic_cast<MBS_RiBo_RiBo_RotFix*>(lock))
      all = views(c.externalView, {r->localAxisBody1(), r->localAxisBody2(), r->axisBody1(),
                                   r->axisBody2(), r->localPointBody1(), r->localPointBody2()});
    for (const MBS_General_CqT* piece : {lock->CqT_1, lock->CqT_2, lock->CqTdT_1, lock->CqTdT_2})
      for (const MBM_DenseStandAloneMatrix* B : piece->blocks)
        if (B != nullptr) all.insert(all.end(), B->data, B->data + B->numRows * B->numCols);
    for (const MBS_GeneralBodyBodyMatrix* piece : lock->CqTLe_qPieces)
      for (const auto& row : piece->blocks)
        for (const MBM_DenseStandAloneMatrix* B : row)
          if (B != nullptr) all.insert(all.end(), B->data, B->data + B->numRows * B->numCols);
    return all;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    std::unique_ptr<MBS_BodyBodyConstraint> alone;
    if (k.translational)
      alone.reset(new MBS_RiBo_RiBo_TransFix(block, b.model, k.index, k.direction));
    else
      alone.reset(new MBS_RiBo_RiBo_RotFix(block, b.model, k.index, k.direction));
    ASSERT_EQ(alone->errorString, "");
    auto* inModel = static_cast<MBS_BodyBodyConstraint*>(b.model->externalConstraints[k.index]);
    ASSERT_EQ(inModel->getClassName(), alone->getClassName());
    const std::vector<double> expected = state(inModel);
    EXPECT_EQ(state(alone.get()), expected);
    EXPECT_GT(expected.size(), 20u);
  }
}
