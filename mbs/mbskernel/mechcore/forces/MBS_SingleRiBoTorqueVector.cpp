/*
 * Loads one body's Euler parameters with a formula-valued torque about an axis, and supplies its
 * Jacobian pieces, one pair per model body because the formula's measures may depend on other
 * bodies. addExternalForces stores the magnitude, the axis and the resulting load; the pieces then
 * read the magnitude and the measure derivatives, and getForceResults converts the stored load
 * back to a torque. Both therefore describe the state of the last addExternalForces, which has to
 * run first. The parameter derivative works in scratch vectors and leaves that state alone.
 */
#include "MBS_SingleRiBoTorqueVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_SingleRiBoTorqueVector_Qe_q.h"
#include "MBS_SingleRiBoTorqueVector_Qe_qd.h"

using Forms = MBS_ExpressionForceForms;

namespace {

// the piece of the body's rows against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // The owner is the torque that passed itself to createPieces in the constructor, so the downcast
  // holds.
  MBS_SingleRiBoTorqueVector* torque = static_cast<MBS_SingleRiBoTorqueVector*>(owner);
  if (velocityLevel) return new MBS_SingleRiBoTorqueVector_Qe_qd(columnBody, torque);
  return new MBS_SingleRiBoTorqueVector_Qe_q(columnBody, torque);
}

}  // namespace

MBS_SingleRiBoTorqueVector::MBS_SingleRiBoTorqueVector(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_SingleBodyForce(block, owner),
      pieceCount(0),
      torqueValue(0.0),
      measureDerivativeValues(nullptr),
      parameterDerivativeValues(nullptr),
      expression(nullptr),
      eulerForce1(4, 0.0),
      axisScratch(3, 0.0),
      axis(nullptr),
      axisVector(3, 0.0) {
  // a failed body lookup (or a block that came with errors) ends the construction here
  MBS_InternalModel* model =
      Forms::constructionModel(block, owner, this, body != nullptr && bodyCommons != nullptr);
  // After an early return here or below, axis is still null and, up to the creation of the pieces,
  // pieceCount is 0. The later calls then do nothing or report a zero torque.
  if (model == nullptr) return;

  std::string text, type;
  double a0[3] = {0.0, 0.0, 0.0};
  if (!Forms::readTorqueKeys(block, this, &text, a0, &type)) return;
  if (!Forms::createExpression(block, model, text, this, &expression, &measureDerivativeValues,
                               &parameterDerivativeValues))
    return;

  // entry k: the rows of the body against body k
  Forms::createPieces(model, this, {bodyIndex}, newPiece);
  // Also the loop bound for Qe_qdPieces, so both lists must keep the same length.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // The axis may be made after the pieces because they look up torque->axis at each update and not
  // in their constructors. For an unknown type it stays null, and both the load and the pieces are
  // skipped.
  axis = Forms::newFixedDirection(type, a0, body);
  Forms::checkDirection(block, this, axis, "Axis", "AxisType <" + type + "> not defined!\n");
}

MBS_SingleRiBoTorqueVector::~MBS_SingleRiBoTorqueVector() {
  // The two derivative vectors are not deleted, since the torque does not own them. Deleting a
  // null axis or expression has no effect, which covers a construction that stopped early.
  Forms::deletePieces(this);
  delete axis;
  delete expression;
}

void MBS_SingleRiBoTorqueVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr || bodyCommons == nullptr) return;
  // Example: T = 5 about a = (0, 0, 1) is the torque (0, 0, 5), so the load is 5 times the third
  // row of 2 G. The pieces reuse this T without evaluating the expression again.
  torqueValue = Forms::evaluateLoad(expression, axis, t, q, qd, &axisVector);
  // Q_p = T (2 G)^T a
  Forms::addAxisMoment(bodyCommons, axisVector, torqueValue, &eulerForce1, out, bodyIndex);
}

void MBS_SingleRiBoTorqueVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                           MBS_ModelPhysicalDofVector* qd,
                                                           MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i
  for (unsigned i = 0; i < pieceCount; ++i) {
    // This method receives no multipliers, so null is passed on as lambda. The index i must match
    // the column body the piece was created for.
    if (Qe_qPieces[i] != nullptr)
      static_cast<MBS_SingleRiBoTorqueVector_Qe_q*>(Qe_qPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
    if (Qe_qdPieces[i] != nullptr)
      static_cast<MBS_SingleRiBoTorqueVector_Qe_qd*>(Qe_qdPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
  }
}

void MBS_SingleRiBoTorqueVector::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const double* r = Forms::translationalData(q, bodyIndex);
  // Stays zero without bodyCommons. The factor 0.25 undoes the mapping because (2 G)(2 G)^T is 4
  // times the identity for unit Euler parameters: a torque (0, 0, 5) comes back as 0.25 * 4 * (0,
  // 0, 5).
  double torque[3] = {0.0, 0.0, 0.0};
  // a work vector of its own, so that the pieces' axis is never overwritten here
  if (bodyCommons != nullptr)
    Forms::eulerForceToTorque(bodyCommons, eulerForce1.data, kinematics.vector3.data, torque);
  Forms::setVector3(pointOfApplication1, r);
  Forms::setVector3(force1, nullptr);
  Forms::setVector3(referencePosition1, r);
  Forms::setVector3(torque1, torque);
  Forms::setVector3(pointOfApplication2, nullptr);
  Forms::setVector3(force2, nullptr);
  Forms::setVector3(referencePosition2, nullptr);
  Forms::setVector3(torque2, nullptr);
}

void MBS_SingleRiBoTorqueVector::getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*, const std::string& name,
                                              MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr || bodyCommons == nullptr) return;
  double gamma = 0.0;
  // gamma is dT/dpar. An expression without this parameter leaves out unchanged.
  if (!Forms::parameterDerivative(expression, parameterDerivativeValues, name, t, &gamma)) return;

  // a in a work vector: the torque's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& a = kinematics.vector3;
  // axisVector is only the fallback direction here. The load likewise goes to kinematics.vector4
  // and not to eulerForce1, which getForceResults still needs.
  Forms::directionAt(axis, axisVector, q, qd, &a, nullptr);
  // dQ_p/dpar = gamma (2 G)^T a
  Forms::addAxisMoment(bodyCommons, a, gamma, &kinematics.vector4, out, bodyIndex);
}
