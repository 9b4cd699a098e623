/*
 * Applies a force of formula-given size and direction at one body point, and supplies its Jacobian
 * pieces, its results and its parameter derivative. The constructor builds the expression, then
 * the pieces, then the body-fixed point and the direction object. addExternalForces stores the
 * size, direction, force vector and Euler-parameter force in members. The pieces and
 * getForceResults read those members instead of evaluating the expression again, so
 * addExternalForces has to run first at the same state. getForceDPar works in separate storage and
 * leaves these members alone.
 */
#include "MBS_SingleRiBoForceVector.h"

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_GroundBody.h"
#include "MBS_Body.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_FunctionExpression.h"
#include "MBS_InternalModel.h"
#include "MBS_SingleRiBoForceVector_Qe_q.h"
#include "MBS_SingleRiBoForceVector_Qe_qd.h"

using Forms = MBS_ExpressionForceForms;

namespace {

// the piece of the body's rows against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // The cast is unchecked, so this function fits only an owner that really is an
  // MBS_SingleRiBoForceVector; the constructor passes itself.
  MBS_SingleRiBoForceVector* force = static_cast<MBS_SingleRiBoForceVector*>(owner);
  if (velocityLevel) return new MBS_SingleRiBoForceVector_Qe_qd(columnBody, force);
  return new MBS_SingleRiBoForceVector_Qe_q(columnBody, force);
}

// out += Q = (F, M(e, u) F); the Euler part, into Qp (M: 4 x 3 work), only when q has the
// body's Euler parameters
void addLoad(MBS_SingleRiBoForceVector* force, MBS_ModelPhysicalDofVector* q,
             const MBM_DenseStandAloneVector& F, MBM_GeneralDenseMatrix* M,
             MBM_DenseStandAloneVector* Qp, MBS_ModelPhysicalDofVector* out) {
  // The translational rows get F itself, wherever on the body it acts. The lever enters only
  // through the Euler-parameter rows below.
  Forms::addToPart(Forms::translationalData(out, force->bodyIndex), F.data, 1.0, 3);
  const double* e = Forms::rotationalData(q, force->bodyIndex);
  if (e == nullptr) return;
  // M and Qp are more than scratch for one caller: addExternalForces passes pointMap and
  // eulerForce1, and getForceResults later turns eulerForce1 into a torque. Another caller has to
  // bring its own storage.
  Forms::addPointMoment(e, force->localPoint1.data, F, 1.0, M, Qp, out, force->bodyIndex);
}

}  // namespace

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
  MBS_InternalModel* model =
      Forms::constructionModel(block, owner, this, body != nullptr && bodyCommons != nullptr);
  // Stopping here leaves expression and direction null and pieceCount 0, so addExternalForces and
  // getForceDPar return at once and the Jacobian loop does not run.
  if (model == nullptr) return;

  std::string text, type;
  double P1[3] = {0.0, 0.0, 0.0}, D0[3] = {0.0, 0.0, 0.0};
  if (!Forms::readForceKeys(block, this, &text, P1, groundPoint.data, &type, D0)) return;
  // The pieces copy measures and numOfMeasures in their constructors, so the expression has to be
  // set up before createPieces is called.
  if (!Forms::createExpression(block, model, text, this, &expression, &measureDerivativeValues,
                               &parameterDerivativeValues))
    return;

  // entry k: the rows of the body against body k
  Forms::createPieces(model, this, {bodyIndex}, newPiece);
  // This one count bounds the loop over both Qe_qPieces and Qe_qdPieces, so the two lists must
  // keep the same length.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // u = A0^T (P1 - r0)
  Forms::toLocalPoint(body, P1, localPoint1.data);

  // The line of sight takes P1 in global coordinates, as read from the block, not the body-fixed
  // localPoint1. D0 is used only for the other kinds.
  const double* G = groundPoint.data;
  if (type == "In-line-of-sight")
    direction = new MBS_3DUnitVector_GroundBody(G[0], G[1], G[2], P1[0], P1[1], P1[2], body);
  else
    direction = Forms::newFixedDirection(type, D0, body);
  // direction can be null here when the type is unknown. The object then still exists, and each
  // later use of direction tests for null first.
  Forms::checkDirection(block, this, direction, "ForceDirection",
                        "ForceDirectionType not defined!\n");
}

MBS_SingleRiBoForceVector::~MBS_SingleRiBoForceVector() {
  Forms::deletePieces(this);
  delete direction;
  delete expression;
}

void MBS_SingleRiBoForceVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  // forceValue and directionVector are kept because the Jacobian pieces scale with the first and
  // fall back on the second. With F = 10 and d = (0, 0, -1), forceVector becomes (0, 0, -10).
  forceValue = Forms::evaluateLoad(expression, direction, t, q, qd, &directionVector);
  // f = F d, Q_p = M(e, u) f
  for (unsigned i = 0; i < 3; ++i) forceVector.data[i] = forceValue * directionVector.data[i];
  addLoad(this, q, forceVector, &pointMap, &eulerForce1, out);
}

void MBS_SingleRiBoForceVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd) {
  // entry i belongs to column body i
  for (unsigned i = 0; i < pieceCount; ++i) {
    // The position i in the list is also the column body index handed to the piece. An entry for a
    // body without influence must therefore stay as null and not be removed, or later pieces would
    // be computed for the wrong body.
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
  // Without translational data point and torque stay zero, and the null r is passed on to
  // setVector3 for the reference position.
  const double* r = Forms::translationalData(q, bodyIndex);
  double point[3] = {0.0, 0.0, 0.0}, torque[3] = {0.0, 0.0, 0.0};
  if (r != nullptr && bodyCommons != nullptr) {
    // A is stored by columns, so row 1 is A[1], A[4], A[7]. It comes from the body's shared state
    // while r comes from q, so the two fit together only if that state was last set for the same
    // q.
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
    // The second side is written in this branch too, so the caller's vectors never keep values
    // from an earlier call.
    Forms::setVector3(pointOfApplication2, nullptr);
    Forms::setVector3(force2, nullptr);
    Forms::setVector3(referencePosition2, nullptr);
    Forms::setVector3(torque2, nullptr);
  }
}

void MBS_SingleRiBoForceVector::getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector*, const std::string& name,
                                             MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  double gamma = 0.0;
  // An unknown parameter name ends the call here, before anything is added to out.
  if (!Forms::parameterDerivative(expression, parameterDerivativeValues, name, t, &gamma)) return;

  // d in a work vector: the force's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& f = kinematics.vector3;
  // f first receives d and is then scaled in place: d = (0, 1, 0) with gamma = 2 gives (0, 2, 0).
  // getForceResults uses the same work vector, so nothing in it may be expected to last between
  // calls.
  Forms::directionAt(direction, directionVector, q, qd, &f, nullptr);
  // df/dpar = gamma d, dQ_p/dpar = M(e, u) gamma d
  for (unsigned i = 0; i < 3; ++i) f.data[i] *= gamma;
  addLoad(this, q, f, &kinematics.matrix4x3, &kinematics.vector4, out);
}
