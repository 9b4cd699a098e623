#include "MBS_SingleRiBoTorqueVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_SingleRiBoTorqueVector_Qe_q.h"
#include "MBS_SingleRiBoTorqueVector_Qe_qd.h"

using Forms = MBS_ExpressionForceForms;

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
  MBS_InternalModel* model = Forms::internalModel(owner);
  if (block == nullptr || model == nullptr || isErrorOccured() || body == nullptr ||
      bodyCommons == nullptr)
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
  parameterDerivativeValues = expression->parameterDerivatives.get();
  std::string modalMeasure;
  if (Forms::findModalMeasure(measures, &modalMeasure)) {
    appendErrorString(Forms::modalMeasureMessage(block, modalMeasure));
    return;
  }

  // entry k: the rows of the body against body k
  const unsigned n = model->getNumOfBodies();
  for (unsigned k = 0; k < n; ++k) {
    MBS_Body* bodyK = model->bodies[k];
    bool needsQ = (k == bodyIndex);
    bool needsQd = false;
    Forms::measureDependence(measures, k, &needsQ, &needsQd);
    Qe_qPieces.push_back(needsQ ? new MBS_SingleRiBoTorqueVector_Qe_q(bodyK, this) : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_SingleRiBoTorqueVector_Qe_qd(bodyK, this) : nullptr);
    columnBodyIndices.push_back(k);
    rowBodyIndices.push_back(bodyIndex);
  }
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  if (type == "BodyFixed") {
    axis = new MBS_3DUnitVector_BodyFixed(a0[0], a0[1], a0[2], body);
  } else if (type == "SpaceFixed") {
    axis = new MBS_3DUnitVector_SpaceFixed(a0[0], a0[1], a0[2]);
  } else {
    appendErrorString(block->getErrorString() + "AxisType <" + type + "> not defined!\n");
    return;
  }
  const std::string warning = Forms::directionNormWarning(block, axis, "Axis");
  if (!warning.empty()) appendMessageToModel(warning);
}

MBS_SingleRiBoTorqueVector::~MBS_SingleRiBoTorqueVector() {
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qPieces) delete piece;
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qdPieces) delete piece;
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  measures.clear();
  delete axis;
  delete expression;
}

void MBS_SingleRiBoTorqueVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr || bodyCommons == nullptr) return;
  torqueValue = expression->evaluate(t);
  expression->computeMeasureDerivatives(t);
  // an invalid axis keeps the last valid one
  axis->getUnitVector(q, qd, &axisVector);
  // Q_p = T (2 G)^T a
  bodyCommons->G2.matVecMult(axisVector, eulerForce1, true, torqueValue, 0.0);
  Forms::addToPart(Forms::rotationalData(out, bodyIndex), eulerForce1.data, 1.0, 4);
}

void MBS_SingleRiBoTorqueVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                           MBS_ModelPhysicalDofVector* qd,
                                                           MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i
  for (unsigned i = 0; i < pieceCount; ++i) {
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
                                              MBS_ModelPhysicalDofVector*, std::string name,
                                              MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || axis == nullptr || bodyCommons == nullptr) return;
  const int j = expression->getIndexOfParameter(name);
  if (j < 0 || parameterDerivativeValues == nullptr ||
      static_cast<unsigned>(j) >= parameterDerivativeValues->size)
    return;
  expression->computeParameterDerivatives(t);
  const double gamma = parameterDerivativeValues->data[j];

  // a in a work vector: the torque's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& a = kinematics.vector3;
  for (unsigned i = 0; i < 3; ++i) a.data[i] = axisVector.data[i];
  axis->getUnitVector(q, qd, &a);
  // dQ_p/dpar = gamma (2 G)^T a
  MBM_DenseStandAloneVector& Qp = kinematics.vector4;
  bodyCommons->G2.matVecMult(a, Qp, true, gamma, 0.0);
  Forms::addToPart(Forms::rotationalData(out, bodyIndex), Qp.data, 1.0, 4);
}
