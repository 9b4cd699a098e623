#include "MBS_RiBoRiBoForceVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyBody.h"
#include "MBS_3DUnitVector_BodyFixed.h"
#include "MBS_3DUnitVector_SpaceFixed.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_RiBoRiBoForceVector_Qe_q_1x.h"
#include "MBS_RiBoRiBoForceVector_Qe_q_2x.h"
#include "MBS_RiBoRiBoForceVector_Qe_qd_1x.h"
#include "MBS_RiBoRiBoForceVector_Qe_qd_2x.h"

using Forms = MBS_ExpressionForceForms;

MBS_RiBoRiBoForceVector::MBS_RiBoRiBoForceVector(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_BodyBodyForce(block, owner),
      pieceCount(0),
      forceValue(0.0),
      measureDerivativeValues(nullptr),
      parameterDerivativeValues(nullptr),
      expression(nullptr),
      forceVector(3, 0.0),
      eulerForce1(4, 0.0),
      eulerForce2(4, 0.0),
      pointMap(4, 3, 0.0),
      directionScratch(3, 0.0),
      direction(nullptr),
      directionVector(3, 0.0),
      localPoint1(3, 0.0),
      localPoint2(3, 0.0) {
  // a failed body lookup (or a block that came with errors) ends the construction here
  MBS_InternalModel* model = Forms::internalModel(owner);
  if (block == nullptr || model == nullptr || isErrorOccured() || body1 == nullptr ||
      body2 == nullptr)
    return;

  std::string text;
  double P1[3] = {0.0, 0.0, 0.0}, P2[3] = {0.0, 0.0, 0.0}, D[3] = {0.0, 0.0, 0.0};
  block->getValue("ForceExpression", &text);
  block->getValue("PointOfApplication_Body1", P1, IO_DOUBLE_VECTOR_3);
  block->getValue("PointOfApplication_Body2", P2, IO_DOUBLE_VECTOR_3);
  if (!block->hasKey("ForceDirectionType")) {
    appendErrorString(block->getErrorString() +
                      "ForceDirectionType not available in input-file!\n");
    return;
  }
  std::string type;
  block->getValue("ForceDirectionType", &type);
  if (type != "In-line-of-sight") block->getValue("ForceDirection", D, IO_DOUBLE_VECTOR_3);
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

  // position 2k: rows of body 1, 2k + 1: rows of body 2, both against body k
  const unsigned n = model->getNumOfBodies();
  for (unsigned k = 0; k < n; ++k) {
    MBS_Body* bodyK = model->bodies[k];
    bool needsQ = (k == body1Index || k == body2Index);
    bool needsQd = false;
    Forms::measureDependence(measures, k, &needsQ, &needsQd);
    Qe_qPieces.push_back(needsQ ? new MBS_RiBoRiBoForceVector_Qe_q_1x(body1, bodyK, this)
                                : nullptr);
    Qe_qPieces.push_back(needsQ ? new MBS_RiBoRiBoForceVector_Qe_q_2x(body2, bodyK, this)
                                : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_RiBoRiBoForceVector_Qe_qd_1x(body1, bodyK, this)
                                  : nullptr);
    Qe_qdPieces.push_back(needsQd ? new MBS_RiBoRiBoForceVector_Qe_qd_2x(body2, bodyK, this)
                                  : nullptr);
    columnBodyIndices.push_back(k);
    columnBodyIndices.push_back(k);
    rowBodyIndices.push_back(body1Index);
    rowBodyIndices.push_back(body2Index);
  }
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // u_i = A0_i^T (P_i - r0_i)
  Forms::toLocalPoint(body1, P1, localPoint1.data);
  Forms::toLocalPoint(body2, P2, localPoint2.data);

  if (type == "BodyFixed") {
    direction = new MBS_3DUnitVector_BodyFixed(D[0], D[1], D[2], body1);
  } else if (type == "In-line-of-sight") {
    direction =
        new MBS_3DUnitVector_BodyBody(P1[0], P1[1], P1[2], P2[0], P2[1], P2[2], body1, body2);
  } else if (type == "SpaceFixed") {
    direction = new MBS_3DUnitVector_SpaceFixed(D[0], D[1], D[2]);
  } else {
    appendErrorString(block->getErrorString() + "ForceDirectionType not defined!\n");
    return;
  }
  const std::string warning = Forms::directionNormWarning(block, direction, "ForceDirection");
  if (!warning.empty()) appendMessageToModel(warning);
}

MBS_RiBoRiBoForceVector::~MBS_RiBoRiBoForceVector() {
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qPieces) delete piece;
  for (MBS_GeneralBodyBodyMatrix* piece : Qe_qdPieces) delete piece;
  Qe_qPieces.clear();
  Qe_qdPieces.clear();
  measures.clear();
  delete direction;
  delete expression;
}

void MBS_RiBoRiBoForceVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  forceValue = expression->evaluate(t);
  expression->computeMeasureDerivatives(t);
  // an invalid direction keeps the last valid one
  direction->getUnitVector(q, qd, &directionVector);

  // F = f e
  const double f = forceValue;
  for (unsigned i = 0; i < 3; ++i) forceVector.data[i] = f * directionVector.data[i];
  Forms::addToPart(Forms::translationalData(out, body1Index), forceVector.data, 1.0, 3);
  Forms::addToPart(Forms::translationalData(out, body2Index), forceVector.data, -1.0, 3);

  // Q_p,1 = M(p_1, u_1) F,  Q_p,2 = -M(p_2, u_2) F
  const double* p1 = Forms::rotationalData(q, body1Index);
  const double* p2 = Forms::rotationalData(q, body2Index);
  if (p1 == nullptr || p2 == nullptr) return;
  Forms::pointMap(p1, localPoint1.data, pointMap.data);
  pointMap.matVecMult(forceVector, eulerForce1, false, 1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, body1Index), eulerForce1.data, 1.0, 4);
  Forms::pointMap(p2, localPoint2.data, pointMap.data);
  pointMap.matVecMult(forceVector, eulerForce2, false, -1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, body2Index), eulerForce2.data, 1.0, 4);
}

void MBS_RiBoRiBoForceVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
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

void MBS_RiBoRiBoForceVector::getForceResults(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector*, MBM_DenseVector* pointOfApplication1, MBM_DenseVector* force1,
    MBM_DenseVector* referencePosition1, MBM_DenseVector* torque1,
    MBM_DenseVector* pointOfApplication2, MBM_DenseVector* force2,
    MBM_DenseVector* referencePosition2, MBM_DenseVector* torque2) {
  const MBS_BodyCommons* commons[2] = {body1Commons, body2Commons};
  const double* r[2] = {Forms::translationalData(q, body1Index),
                        Forms::translationalData(q, body2Index)};
  const double* u[2] = {localPoint1.data, localPoint2.data};
  const double* Qp[2] = {eulerForce1.data, eulerForce2.data};
  MBM_DenseVector* points[2] = {pointOfApplication1, pointOfApplication2};
  MBM_DenseVector* references[2] = {referencePosition1, referencePosition2};
  MBM_DenseVector* torques[2] = {torque1, torque2};
  double minusF[3];
  for (unsigned i = 0; i < 3; ++i) minusF[i] = -forceVector.data[i];
  Forms::setVector3(force1, forceVector.data);
  Forms::setVector3(force2, minusF);

  // a work vector of its own, so that the pieces' direction is never overwritten here
  double* work = kinematics.vector3.data;
  for (unsigned b = 0; b < 2; ++b) {
    double point[3] = {0.0, 0.0, 0.0}, torque[3] = {0.0, 0.0, 0.0};
    if (commons[b] != nullptr && r[b] != nullptr) {
      const double* A = commons[b]->A.data;
      // point = r + A u
      for (unsigned i = 0; i < 3; ++i)
        point[i] = r[b][i] + A[i] * u[b][0] + A[i + 3] * u[b][1] + A[i + 6] * u[b][2];
      Forms::eulerForceToTorque(commons[b], Qp[b], work, torque);
    }
    Forms::setVector3(points[b], point);
    Forms::setVector3(references[b], r[b]);
    Forms::setVector3(torques[b], torque);
  }
}

void MBS_RiBoRiBoForceVector::getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector*, std::string name,
                                           MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  const int j = expression->getIndexOfParameter(name);
  if (j < 0 || parameterDerivativeValues == nullptr ||
      static_cast<unsigned>(j) >= parameterDerivativeValues->size)
    return;
  expression->computeParameterDerivatives(t);
  const double d = parameterDerivativeValues->data[j];

  // e in a work vector: the force's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& e = kinematics.vector3;
  for (unsigned i = 0; i < 3; ++i) e.data[i] = directionVector.data[i];
  direction->getUnitVector(q, qd, &e);
  // dF/dpar = d e
  for (unsigned i = 0; i < 3; ++i) e.data[i] *= d;
  Forms::addToPart(Forms::translationalData(out, body1Index), e.data, 1.0, 3);
  Forms::addToPart(Forms::translationalData(out, body2Index), e.data, -1.0, 3);

  // dQ_p,i/dpar = +-M(p_i, u_i) d e
  const double* p1 = Forms::rotationalData(q, body1Index);
  const double* p2 = Forms::rotationalData(q, body2Index);
  if (p1 == nullptr || p2 == nullptr) return;
  MBM_GeneralDenseMatrix& M = kinematics.matrix4x3;
  MBM_DenseStandAloneVector& Qp = kinematics.vector4;
  Forms::pointMap(p1, localPoint1.data, M.data);
  M.matVecMult(e, Qp, false, 1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, body1Index), Qp.data, 1.0, 4);
  Forms::pointMap(p2, localPoint2.data, M.data);
  M.matVecMult(e, Qp, false, -1.0, 0.0);
  Forms::addToPart(Forms::rotationalData(out, body2Index), Qp.data, 1.0, 4);
}
