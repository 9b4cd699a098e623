#include "MBS_RiBoRiBoTorqueVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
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
  MBS_InternalModel* model = Forms::internalModel(owner);
  if (block == nullptr || model == nullptr || isErrorOccured() || body1 == nullptr ||
      body2 == nullptr)
    return;

  std::string text, type;
  double a0[3] = {0.0, 0.0, 0.0};
  block->getValue("TorqueExpression", &text);
  block->getValue("Axis", a0, IO_DOUBLE_VECTOR_3);
  block->getValue("AxisType", &type);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }

  expression = new MBS_FunctionExpression(model, text);
  measures = expression->measures;
  numOfMeasures = static_cast<unsigned>(measures.size());
  measureDerivativeValues = expression->measureDerivatives.get();
  std::string modalMeasure;
  if (Forms::findModalMeasure(measures, &modalMeasure)) {
    appendErrorString(Forms::modalMeasureMessage(block, modalMeasure));
    return;
  }

  // position 2k: rows of body 1, 2k + 1: rows of body 2, both against body k
  const unsigned n = model->getNumOfBodies();
  for (unsigned k = 0; k < n; ++k) {
    MBS_Body* bodyK = model->bodies[k];
    bool needsQ = (k == body1Index || k == body2Index);
    bool needsQd = false;
    Forms::measureDependence(measures, k, &needsQ, &needsQd);
    Qe_qPieces.push_back(needsQ ? new MBS_RiBoRiBoTorqueVector_Qe_q_1x(body1, bodyK, this)
                                : nullptr);
    Qe_qPieces.push_back(needsQ ? new MBS_RiBoRiBoTorqueVector_Qe_q_2x(body2, bodyK, this)
                                : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_RiBoRiBoTorqueVector_Qe_qd_1x(body1, bodyK, this)
                                  : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_RiBoRiBoTorqueVector_Qe_qd_2x(body2, bodyK, this)
                                  : nullptr);
    columnBodyIndices.push_back(k);
    columnBodyIndices.push_back(k);
    rowBodyIndices.push_back(body1Index);
    rowBodyIndices.push_back(body2Index);
  }
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  if (type == "BodyFixed") {
    axis = new MBS_3DUnitVector_BodyFixed(a0[0], a0[1], a0[2], body1);
  } else if (type == "SpaceFixed") {
    axis = new MBS_3DUnitVector_SpaceFixed(a0[0], a0[1], a0[2]);
  } else {
    appendErrorString(block->getErrorString() + "AxisType not defined!\n");
    return;
  }
  const std::string warning = Forms::directionNormWarning(block, axis, "Axis");
  if (!warning.empty()) appendMessageToModel(warning);
}

MBS_RiBoRiBoTorqueVector::~MBS_RiBoRiBoTorqueVector() {
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qPieces) delete piece;
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qdPieces) delete piece;
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  measures.clear();
  delete axis;
  delete expression;
}

void MBS_RiBoRiBoTorqueVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr) return;
  torqueValue = expression->evaluate(t);
  expression->computeMeasureDerivatives(t);
  // an invalid axis keeps the last valid one
  axis->getUnitVector(q, qd, &axisVector);
  if (body1Commons == nullptr || body2Commons == nullptr) return;

  // Q_p,1 = tau (2 G_1)^T a,  Q_p,2 = -tau (2 G_2)^T a
  body1Commons->G2.matVecMult(axisVector, eulerForce1, true, torqueValue, 0.0);
  body2Commons->G2.matVecMult(axisVector, eulerForce2, true, -torqueValue, 0.0);
  Forms::addToPart(Forms::rotationalData(out, body1Index), eulerForce1.data, 1.0, 4);
  Forms::addToPart(Forms::rotationalData(out, body2Index), eulerForce2.data, 1.0, 4);
}

void MBS_RiBoRiBoTorqueVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                         MBS_ModelPhysicalDofVector* qd,
                                                         MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i / 2
  for (unsigned i = 0; i < pieceCount; ++i) {
    if (Qe_qPieces[i] != nullptr)
      static_cast<MBS_BodyBodyForce_Qe_X*>(Qe_qPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i / 2);
    if (Qe_qdPieces[i] != nullptr)
      static_cast<MBS_BodyBodyForce_Qe_X*>(Qe_qdPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i / 2);
  }
}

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
  Forms::setVector3(force1, nullptr);
  Forms::setVector3(force2, nullptr);

  // a work vector of its own, so that the pieces' axis is never overwritten here
  double* work = kinematics.vector3.data;
  for (unsigned b = 0; b < 2; ++b) {
    double torque[3] = {0.0, 0.0, 0.0};
    if (commons[b] != nullptr) Forms::eulerForceToTorque(commons[b], Qp[b], work, torque);
    Forms::setVector3(points[b], r[b]);
    Forms::setVector3(references[b], r[b]);
    Forms::setVector3(torques[b], torque);
  }
}
