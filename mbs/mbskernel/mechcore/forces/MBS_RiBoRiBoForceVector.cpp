/*
 * Applies a formula-valued force along a direction object to two bodies, equal and opposite, and
 * supplies its Jacobian pieces, results and parameter derivative. The constructor builds the
 * expression, then the pieces, then the direction. addExternalForces then leaves the magnitude,
 * direction, force vector and Euler-parameter loads in the object; the pieces and getForceResults
 * read that state instead of evaluating the formula again, so it has to run first for the same
 * state. getForceDPar goes through the same addLoads, but with work storage, and leaves that state
 * alone.
 */
#include "MBS_RiBoRiBoForceVector.h"

#include <locale>
#include <sstream>

#include "IO_DataModelBlock.h"
#include "MBS_3DUnitVector.h"
#include "MBS_3DUnitVector_BodyBody.h"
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

namespace {

// the piece of the rows of body 1 (row 0) or body 2 against columnBody
MBS_GeneralBodyBodyMatrix* newPiece(MBS_Force* owner, unsigned row, MBS_Body* columnBody,
                                    bool velocityLevel) {
  // The cast holds because newPiece is handed only to createPieces in the constructor below,
  // together with this.
  MBS_RiBoRiBoForceVector* force = static_cast<MBS_RiBoRiBoForceVector*>(owner);
  if (velocityLevel && row == 0)
    return new MBS_RiBoRiBoForceVector_Qe_qd_1x(force->body1, columnBody, force);
  if (velocityLevel) return new MBS_RiBoRiBoForceVector_Qe_qd_2x(force->body2, columnBody, force);
  if (row == 0) return new MBS_RiBoRiBoForceVector_Qe_q_1x(force->body1, columnBody, force);
  return new MBS_RiBoRiBoForceVector_Qe_q_2x(force->body2, columnBody, force);
}

// out += Q_1 = (F, M(p_1, u_1) F) and Q_2 = (-F, -M(p_2, u_2) F); the Euler parts, into Qp1 and
// Qp2 (M: 4 x 3 work), only when q has both bodies' Euler parameters
void addLoads(MBS_RiBoRiBoForceVector* force, MBS_ModelPhysicalDofVector* q,
              const MBM_DenseStandAloneVector& F, MBM_GeneralDenseMatrix* M,
              MBM_DenseStandAloneVector* Qp1, MBM_DenseStandAloneVector* Qp2,
              MBS_ModelPhysicalDofVector* out) {
  // The translational rows need no Euler parameters, so they are written before the null test. F =
  // (0, 0, 5) adds 5 to the third row of body 1 and -5 to that of body 2.
  Forms::addToPart(Forms::translationalData(out, force->body1Index), F.data, 1.0, 3);
  Forms::addToPart(Forms::translationalData(out, force->body2Index), F.data, -1.0, 3);
  const double* p1 = Forms::rotationalData(q, force->body1Index);
  const double* p2 = Forms::rotationalData(q, force->body2Index);
  if (p1 == nullptr || p2 == nullptr) return;
  // getForceDPar passes one vector as both Qp1 and Qp2, so the part of body 1 has to be in out
  // before the call for body 2 reuses it.
  Forms::addPointMoment(p1, force->localPoint1.data, F, 1.0, M, Qp1, out, force->body1Index);
  Forms::addPointMoment(p2, force->localPoint2.data, F, -1.0, M, Qp2, out, force->body2Index);
}

}  // namespace

// The raw pointers start as null, so an early return leaves an object that can still be destroyed,
// and addExternalForces and getForceDPar return at their first test.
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
  MBS_InternalModel* model =
      Forms::constructionModel(block, owner, this, body1 != nullptr && body2 != nullptr);
  if (model == nullptr) return;

  std::string text, type;
  double P1[3] = {0.0, 0.0, 0.0}, P2[3] = {0.0, 0.0, 0.0}, D[3] = {0.0, 0.0, 0.0};
  if (!Forms::readForceKeys(block, this, &text, P1, P2, &type, D)) return;
  if (!Forms::createExpression(block, model, text, this, &expression, &measureDerivativeValues,
                               &parameterDerivativeValues))
    return;

  // position 2k: rows of body 1, 2k + 1: rows of body 2, both against body k
  Forms::createPieces(model, this, {body1Index, body2Index}, newPiece);
  // Five model bodies give pieceCount = 10. Each piece copies the force's list of measures when it
  // is built, so the measures must be complete before createPieces; the direction can follow,
  // because the pieces reach it through the force at update time.
  pieceCount = static_cast<unsigned>(Qe_qPieces.size());

  // u_i = A0_i^T (P_i - r0_i)
  Forms::toLocalPoint(body1, P1, localPoint1.data);
  // With A0 the identity, r0 = (1, 0, 0) and P = (1, 2, 3), u is (0, 2, 3).
  Forms::toLocalPoint(body2, P2, localPoint2.data);

  // The line of sight takes the global points as read, not u_1 and u_2. lineOfSight is a second
  // pointer to the same object, kept because addExternalForces needs pointsCoincide of the derived
  // class.
  if (type == "In-line-of-sight") {
    lineOfSight =
        new MBS_3DUnitVector_BodyBody(P1[0], P1[1], P1[2], P2[0], P2[1], P2[2], body1, body2);
    direction = lineOfSight;
  } else
    direction = Forms::newFixedDirection(type, D, body1);
  // An unknown type leaves direction null; addExternalForces, getForceDPar and the pieces' updates
  // then do nothing.
  Forms::checkDirection(block, this, direction, "ForceDirection",
                        "ForceDirectionType not defined!\n");
}

// lineOfSight is not deleted here, since it points to the same object as direction and would be
// freed twice. The derivative vectors are not owned either.
MBS_RiBoRiBoForceVector::~MBS_RiBoRiBoForceVector() {
  Forms::deletePieces(this);
  delete direction;
  delete expression;
}

void MBS_RiBoRiBoForceVector::addExternalForces(double t, MBS_ModelPhysicalDofVector* q,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  // Also refreshes directionVector, which the pieces fall back on when the direction object has no
  // valid direction.
  forceValue = Forms::evaluateLoad(expression, direction, t, q, qd, &directionVector);
  // F = f e
  double f = forceValue;
  // Only the local f is set to zero; forceValue keeps the value of the formula.
  if (lineOfSight != nullptr && lineOfSight->pointsCoincide()) {
    // no direction between coincident points: no load
    f = 0.0;
    // The flag is never reset, so a force warns once in its lifetime, however often its points
    // meet.
    if (!coincidenceReported) {
      coincidenceReported = true;
      std::ostringstream text;
      // The classic locale keeps the time readable in the same form whatever global locale is set:
      // 0.5 is not written as 0,5.
      text.imbue(std::locale::classic());
      text << "WARNING: The points of application of force <" << identifier
           << "> coincide at time <" << t
           << ">: its line of sight has no direction there, and the force applies no load!";
      appendMessageToModel(text.str());
    }
  }
  // This also runs with f = 0, so forceVector does not keep the load of an earlier call for
  // getForceResults to report.
  for (unsigned i = 0; i < 3; ++i) forceVector.data[i] = f * directionVector.data[i];
  addLoads(this, q, forceVector, &pointMap, &eulerForce1, &eulerForce2, out);
}

void MBS_RiBoRiBoForceVector::updateMatricesForJacobian(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector* qd,
                                                        MBS_ModelPhysicalDofVector* qdd) {
  // Position i belongs to column body i / 2: piece 5 holds the rows of body 2 against body 2 of
  // the model, since 5 / 2 = 2 in integer division and 5 is odd.
  Forms::updateBodyBodyPieces(this, pieceCount, t, q, qd, qdd);
}

// Reports the stored forceVector, eulerForce1 and eulerForce2 and takes only the positions from q,
// so q should be the state of the last addExternalForces.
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
    // A body without commons or translations reports a zero point and a zero torque; the forces
    // above are set regardless.
    if (commons[b] != nullptr && r[b] != nullptr) {
      // A is stored column by column: for i = 1 the sum takes A[1], A[4] and A[7], its second row.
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

// F is linear in f, so with e held fixed the derivative of the load is the load itself with
// df/dpar in place of f.
void MBS_RiBoRiBoForceVector::getForceDPar(double t, MBS_ModelPhysicalDofVector* q,
                                           MBS_ModelPhysicalDofVector* qd,
                                           MBS_ModelPhysicalDofVector*, const std::string& name,
                                           MBS_ModelPhysicalDofVector* out) {
  if (expression == nullptr || direction == nullptr) return;
  double d = 0.0;
  // A name the expression does not know ends the call with out unchanged.
  if (!Forms::parameterDerivative(expression, parameterDerivativeValues, name, t, &d)) return;

  // e in a work vector: the force's own state stays that of the last addExternalForces
  MBM_DenseStandAloneVector& e = kinematics.vector3;
  Forms::directionAt(direction, directionVector, q, qd, &e, nullptr);
  // dF/dpar = d e, dQ_p,i/dpar = +-M(p_i, u_i) d e
  for (unsigned i = 0; i < 3; ++i) e.data[i] *= d;
  // With d = 2 and e = (0, 0, 1) body 1 receives (0, 0, 2) and body 2 (0, 0, -2). The matrix and
  // vector passed are work storage, so eulerForce1, eulerForce2 and pointMap are not overwritten.
  addLoads(this, q, e, &kinematics.matrix4x3, &kinematics.vector4, &kinematics.vector4, out);
}
