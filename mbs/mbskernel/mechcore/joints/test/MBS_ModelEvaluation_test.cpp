// The model's loops over its elements against the elements' own calls, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MBS_BodyCommons.h"
#include "MBS_LockTestBench.h"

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

std::vector<double> values(const MBM_DenseVector* v) {
  return std::vector<double>(v->data, v->data + v->size);
}

// a chain of three bodies: two spherical joints (three one-row locks each, one with two more
// rows holding the axes) and a point of body 3 held on a plane of the ground
std::string threeBodies() {
  return body("1", {0, 0, 0}) + body("2", {1, 0.2, 0}, rotation({1, 1, 0}, 0.4)) +
         body("3", {2, -0.1, 0.3}) +
         generic("a", {"BodyIDs = 1, 2", "Location = 0.5, 0.1, 0", "dxFixed = yes",
                       "dyFixed = yes", "dzFixed = yes"}) +
         generic("b", {"BodyIDs = 2, 3", "Location = 1.5, 0, 0.1", "dxFixed = yes",
                       "dyFixed = yes", "dzFixed = yes", "axFixed = yes", "ayFixed = yes"}) +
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
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                          &b.qd, &c);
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

TEST(MBS_ModelEvaluation, ResidualEvaluationUpdatesEveryPieceAtTheNewState) {
  LockBench b(threeBodies());
  MBS_ModelConstraintDofVector c(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                          &b.qd, &c);
  b.scramble(0.3);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                          &b.qd, &c);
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
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                          &b.qd, nullptr);
  b.scramble(0.3);
  const std::vector<double> before = evaluatedPieces(b.model);
  b.model->updateMatricesForEquationOfMotionAndComputeResiduumForConstrDOF(0.0, &b.q, &b.qd,
                                                                          &b.qd, nullptr);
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
