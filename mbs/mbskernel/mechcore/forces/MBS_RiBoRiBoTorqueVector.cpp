/*
 * Applies a formula-valued torque about a fixed-type axis to two bodies, with opposite signs,
 * through their Euler parameters alone. The constructor creates the expression, the pieces and
 * then the axis. addExternalForces stores the magnitude, axis and both generalized torques, which
 * the result output reads back, so it has to run before getForceResults.
 */
#include "MBS_RiBoRiBoTorqueVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_RiBoRiBoTorqueVector_Qe_q_1x.h"
#include "MBS_RiBoRiBoTorqueVector_Qe_q_2x.h"
#include "MBS_RiBoRiBoTorqueVector_Qe_qd_1x.h"
#include "MBS_RiBoRiBoTorqueVector_Qe_qd_2x.h"

using Forms = MBS_ExpressionForceForms;

namespace {

// the piece of the rows of body 1 (row 0) or body 2 against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned row, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // The cast holds because only the constructor below hands newPiece to createPieces, with this as
  // the owner.
  MBS_RiBoRiBoTorqueVector* torque = static_cast<MBS_RiBoRiBoTorqueVector*>(owner);
  if (velocityLevel && row == 0)
    return new MBS_RiBoRiBoTorqueVector_Qe_qd_1x(torque->body1, columnBody, torque);
  if (velocityLevel)
    return new MBS_RiBoRiBoTorqueVector_Qe_qd_2x(torque->body2, columnBody, torque);
  if (row == 0) return new MBS_RiBoRiBoTorqueVector_Qe_q_1x(torque->body1, columnBody, torque);
  return new MBS_RiBoRiBoTorqueVector_Qe_q_2x(torque->body2, columnBody, torque);
}

}  // namespace

// Pointers start as null, so after an early return addExternalForces stops at its first test and
// the deletes of axis and expression do nothing.
MBS_RiBoRiBoTorqueVector::MBS_RiBoRiBoTorqueVector(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_BodyBodyForce(block, owner),
      pieceCount(0),
      torqueValue(0.0),
      measureDerivativeValues(nullptr),
      expression(nullptr),
      eulerForce1(4, 0.0),
      eulerForce2(4, 0.0),
      axisScratch(3, 0.0),
      axis(nullptr),
      axisVector(3, 0.0) {
  // a failed body lookup (or a block that came with errors) ends the construction here
  MBS_InternalModel* model =
      Forms::constructionModel(block, owner, this, body1 != nullptr && body2 != nullptr);
  if (model == nullptr) return;

  std::string text, type;
  double a0[3] = {0.0, 0.0, 0.0};
  if (!Forms::readTorqueKeys(block, this, &text, a0, &type)) return;
  // The null argument stands where the two-body force passes its parameter derivatives; this class
  // keeps none.
  if (!Forms::createExpression(block, model, text, this, &expression, &measureDerivativeValues,
                               nullptr))
    return;

  // position 2k: rows of body 1, 2k + 1: rows of body 2, both against body k
  Forms::createPieces(model, this, {body1Index, body2Index}, newPiece);
  // Two row bodies against each model body: three bodies give 6 pieces, the last being the rows of
  // body 2 against body 2 of the model.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // Body 1 is passed as the body that carries a body-fixed axis. The axis stays null for an
  // unknown type, and addExternalForces then adds nothing.
  axis = Forms::newFixedDirection(type, a0, body1);
  Forms::checkDirection(block, this, axis, "Axis", "AxisType not defined!\n");
}

MBS_RiBoRiBoTorqueVector::~MBS_RiBoRiBoTorqueVector() {
  Forms::deletePieces(this);
  delete axis;
  delete expression;
}

void MBS_RiBoRiBoTorqueVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr) return;
  torqueValue = Forms::evaluateLoad(expression, axis, t, q, qd, &axisVector);
  // Both bodies' commons are required before either load is added, so the torque never acts on one
  // body without its counterpart on the other. torqueValue and axisVector are already updated at
  // this point.
  if (body1Commons == nullptr || body2Commons == nullptr) return;

  // Q_p,1 = tau (2 G_1)^T a,  Q_p,2 = -tau (2 G_2)^T a
  Forms::addAxisMoment(body1Commons, axisVector, torqueValue, &eulerForce1, out, body1Index);
  // The same axis with the negated magnitude: tau = 3 gives body 1 the torque 3 a and body 2 -3 a.
  Forms::addAxisMoment(body2Commons, axisVector, -torqueValue, &eulerForce2, out, body2Index);
}

void MBS_RiBoRiBoTorqueVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                         MBS_ModelPhysicalDofVector* qd,
                                                         MBS_ModelPhysicalDofVector* qdd) {
  // Integer division gives the column body, so pieces 2 and 3 both belong to body 1 of the model,
  // the even one with the rows of the force's body 1.
  Forms::updateBodyBodyPieces(this, pieceCount, t, q, qd, qdd);
}

// Converts the stored generalized torques back to torque vectors without evaluating the formula
// again; q supplies only the positions.
void MBS_RiBoRiBoTorqueVector::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const MBS_BodyCommons* commons[2] = {body1Commons, body2Commons};
  const double* r[2] = {Forms::translationalData(q, body1Index),
                        Forms::translationalData(q, body2Index)};
  const double* Qp[2] = {eulerForce1.data, eulerForce2.data};
  MBM_DenseVector* points[2] = {pointOfApplication1, pointOfApplication2};
  MBM_DenseVector* references[2] = {referencePosition1, referencePosition2};
  MBM_DenseVector* torques[2] = {torque1, torque2};
  // A null source makes setVector3 write zeros, because a pure torque carries no force.
  Forms::setVector3(force1, nullptr);
  Forms::setVector3(force2, nullptr);

  // a work vector of its own, so that the pieces' axis is never overwritten here
  double* work = kinematics.vector3.data;
  for (unsigned b = 0; b < 2; ++b) {
    double torque[3] = {0.0, 0.0, 0.0};
    // Without commons there is no rotation to convert with, and the torque stays zero.
    if (commons[b] != nullptr) Forms::eulerForceToTorque(commons[b], Qp[b], work, torque);
    // A pure torque has no lever, so the body's reference position also serves as its point of
    // application.
    Forms::setVector3(points[b], r[b]);
    Forms::setVector3(references[b], r[b]);
    Forms::setVector3(torques[b], torque);
  }
}
