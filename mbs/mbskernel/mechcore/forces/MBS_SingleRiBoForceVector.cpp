#include "MBS_SingleRiBoForceVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_GroundBody.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_SingleRiBoForceVector_Qe_q.h"
#include "MBS_SingleRiBoForceVector_Qe_qd.h"

using Forms = MBS_ExpressionForceForms;

MBS_SingleRiBoForceVector::MBS_SingleRiBoForceVector(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_SingleBodyForce(block, owner),
      pieceCount(0),
      forceValue(0.0),
      measureDerivativeValues(nullptr),
      parameterDerivativeValues(nullptr),
      expression(nullptr),
      localPoint1(3, 0.0),
      forceVector(3, 0.0),
      eulerForce1(4, 0.0),
      pointMap(4, 3, 0.0),
      directionScratch(3, 0.0),
      direction(nullptr),
      directionVector(3, 0.0),
      groundPoint(3, 0.0) {
  // a failed body lookup (or a block that came with errors) ends the construction here
  MBS_InternalModel* model = Forms::internalModel(owner);
  if (block == nullptr || model == nullptr || isErrorOccured() || body == nullptr ||
      bodyCommons == nullptr)
    return;

  std::string text;
  double P1[3] = {0.0, 0.0, 0.0}, D0[3] = {0.0, 0.0, 0.0};
  block->getValue("ForceExpression", &text);
  block->getValue("PointOfApplication_Body1", P1, IO_DOUBLE_VECTOR_3);
  block->getValue("PointOfApplication_Body2", groundPoint.data, IO_DOUBLE_VECTOR_3);
  if (!block->hasKey("ForceDirectionType")) {
    appendErrorString(block->getErrorString() +
                      "ForceDirectionType not available in input-file!\n");
    return;
  }
  std::string type;
  block->getValue("ForceDirectionType", &type);
  if (type != "In-line-of-sight") block->getValue("ForceDirection", D0, IO_DOUBLE_VECTOR_3);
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
    Qe_qPieces.push_back(needsQ ? new MBS_SingleRiBoForceVector_Qe_q(bodyK, this) : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_SingleRiBoForceVector_Qe_qd(bodyK, this) : nullptr);
    columnBodyIndices.push_back(k);
    rowBodyIndices.push_back(bodyIndex);
  }
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // u = A0^T (P1 - r0)
  Forms::toLocalPoint(body, P1, localPoint1.data);

  const double* G = groundPoint.data;
  if (type == "BodyFixed") {
    direction = new MBS_3DUnitVector_BodyFixed(D0[0], D0[1], D0[2], body);
  } else if (type == "In-line-of-sight") {
    direction = new MBS_3DUnitVector_GroundBody(G[0], G[1], G[2], P1[0], P1[1], P1[2], body);
  } else if (type == "SpaceFixed") {
    direction = new MBS_3DUnitVector_SpaceFixed(D0[0], D0[1], D0[2]);
  } else {
    appendErrorString(block->getErrorString() + "ForceDirectionType not defined!\n");
    return;
  }
  const std::string warning = Forms::directionNormWarning(block, direction, "ForceDirection");
  if (!warning.empty()) appendMessageToModel(warning);
}

MBS_SingleRiBoForceVector::~MBS_SingleRiBoForceVector() {
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qPieces) delete piece;
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qdPieces) delete piece;
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  measures.clear();
  delete direction;
  delete expression;
}

void MBS_SingleRiBoForceVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  forceValue = expression->evaluate(t);
  expression->computeMeasureDerivatives(t);
  // an invalid direction keeps the last valid one
  direction->getUnitVector(q, qd, &directionVector);

  // f = F d
  for (unsigned i = 0; i < 3; ++i) forceVector.data[i] = forceValue * directionVector.data[i];
  Forms::addToPart(Forms::translationalData(out, bodyIndex), forceVector.data, 1.0, 3);

  // Q_p = M(e, u) f
  const double* e = Forms::rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  Forms::pointMap(e, localPoint1.data, pointMap.data);
  pointMap.matVecMult(forceVector, eulerForce1, false, 1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, bodyIndex), eulerForce1.data, 1.0, 4);
}

void MBS_SingleRiBoForceVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i
  for (unsigned i = 0; i < pieceCount; ++i) {
    if (Qe_qPieces[i] != nullptr)
      static_cast<MBS_SingleRiBoForceVector_Qe_q*>(Qe_qPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
    if (Qe_qdPieces[i] != nullptr)
      static_cast<MBS_SingleRiBoForceVector_Qe_qd*>(Qe_qdPieces[i])
          ->updateForColumnBody(t, q, qd, qdd, nullptr, i);
  }
}

void MBS_SingleRiBoForceVector::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const double* r = Forms::translationalData(q, bodyIndex);
  double point[3] = {0.0, 0.0, 0.0}, torque[3] = {0.0, 0.0, 0.0};
  if (r != nullptr && bodyCommons != nullptr) {
    const double* A = bodyCommons->A.data;
    const double* u = localPoint1.data;
    // point = A u + r
    for (unsigned i = 0; i < 3; ++i)
      point[i] = A[i] * u[0] + A[i + 3] * u[1] + A[i + 6] * u[2] + r[i];
    // a work vector of its own, so that the pieces' direction is never overwritten here
    Forms::eulerForceToTorque(bodyCommons, eulerForce1.data, kinematics.vector3.data, torque);
  }
  Forms::setVector3(pointOfApplication1, point);
  Forms::setVector3(force1, forceVector.data);
  Forms::setVector3(referencePosition1, r);
  Forms::setVector3(torque1, torque);

  // the ground side of a line of sight; nothing for the other kinds
  if (direction != nullptr && direction->getClassName() == "MBS_3DUnitVector_GroundBody") {
    double minusF[3], minusTorque[3];
    for (unsigned i = 0; i < 3; ++i) {
      minusF[i] = -forceVector.data[i];
      minusTorque[i] = -torque[i];
    }
    Forms::setVector3(pointOfApplication2, groundPoint.data);
    Forms::setVector3(force2, minusF);
    Forms::setVector3(referencePosition2, groundPoint.data);
    Forms::setVector3(torque2, minusTorque);
  } else {
    Forms::setVector3(pointOfApplication2, nullptr);
    Forms::setVector3(force2, nullptr);
    Forms::setVector3(referencePosition2, nullptr);
    Forms::setVector3(torque2, nullptr);
  }
}

void MBS_SingleRiBoForceVector::getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector*, std::string name,
                                             MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  const int j = expression->getIndexOfParameter(name);
  if (j < 0 || parameterDerivativeValues == nullptr ||
      static_cast<unsigned>(j) >= parameterDerivativeValues->size)
    return;
  expression->computeParameterDerivatives(t);
  const double gamma = parameterDerivativeValues->data[j];

  // d in a work vector: the force's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& f = kinematics.vector3;
  for (unsigned i = 0; i < 3; ++i) f.data[i] = directionVector.data[i];
  direction->getUnitVector(q, qd, &f);
  // df/dpar = gamma d
  for (unsigned i = 0; i < 3; ++i) f.data[i] *= gamma;
  Forms::addToPart(Forms::translationalData(out, bodyIndex), f.data, 1.0, 3);

  // dQ_p/dpar = M(e, u) gamma d
  const double* e = Forms::rotationalData(q, bodyIndex);
  if (e == nullptr) return;
  MBM_GeneralDenseMatrix& M = kinematics.matrix4x3;
  MBM_DenseStandAloneVector& Qp = kinematics.vector4;
  Forms::pointMap(e, localPoint1.data, M.data);
  M.matVecMult(f, Qp, false, 1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, bodyIndex), Qp.data, 1.0, 4);
}
