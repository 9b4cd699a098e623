/*
 * Computes how the force and its Euler-parameter part change with the coordinates of one column
 * body. The measures give the change of the size, the direction object gives the change of the
 * direction, and both are joined in the translational rows. The Euler-parameter rows follow from
 * those by the point map, plus a term for the turning lever. Size, measure derivatives and
 * fallback direction come from the owning force, which must have been evaluated at this state
 * before.
 */
#include "MBS_SingleRiBoForceVector_Qe_q.h"

#include "MBS_3DUnitVector.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_SingleRiBoForceVector.h"

using Forms = MBS_ExpressionForceForms;

// The four sub-matrices are views into forceGradient and directionGradient, so those two must stay
// declared before them in the class.
MBS_SingleRiBoForceVector_Qe_q::MBS_SingleRiBoForceVector_Qe_q(MBS_Body* columnBody,
                                                               MBS_SingleRiBoForceVector* force)
    : MBS_SingleBodyForce_Qe_X(columnBody, force),
      directionColumn(3, 1, 0.0),
      valueGradient(1, 7, 0.0),
      measureRow(1, 7, 0.0),
      forceGradient(3, 7, 0.0),
      directionGradient(3, 7, 0.0),
      rowPointMap(4, 3, 0.0),
      leverHessian(4, 0.0),
      leverForce(3, 0.0),
      forceGradientTrans(3, 3, 0, 0, forceGradient),
      forceGradientRot(3, 4, 0, 3, forceGradient),
      directionGradientTrans(3, 3, 0, 0, directionGradient),
      directionGradientRot(3, 4, 0, 3, directionGradient),
      owningForce(force),
      measures(force->measures),
      numOfMeasures(force->numOfMeasures),
      forceBody(force->body),
      forceBodyCommons(force->bodyCommons),
      productWorkspace() {}

MBS_SingleRiBoForceVector_Qe_q::~MBS_SingleRiBoForceVector_Qe_q() = default;

void MBS_SingleRiBoForceVector_Qe_q::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                         MBS_ModelPhysicalDofVector* qd,
                                                         MBS_ModelPhysicalDofVector* qdd,
                                                         MBS_ModelConstraintDofVector* lambda,
                                                         unsigned c) {
  MBS_SingleRiBoForceVector* force = owningForce;
  MBM_DenseStandAloneMatrix *tt, *tr, *rt, *rr;
  // Leaving here or at the next test keeps the blocks as the previous update left them.
  if (force->direction == nullptr || !Forms::rigidBlocks(this, &tt, &tr, &rt, &rr)) return;
  const double* e = Forms::rotationalData(q, force->bodyIndex);
  if (e == nullptr) return;
  const double F = force->forceValue;
  const double* u = force->localPoint1.data;
  const bool ownBody = (c == force->bodyIndex);

  // d at q; the force's last valid direction when the direction object has none
  Forms::directionAt(force->direction, force->directionVector, q, qd, &force->directionScratch,
                     directionColumn.data);
  // g = sum_i dF/dmea_i dmea_i/dq_c, forceGradient = d g
  Forms::valueGradient(measures, force->measureDerivativeValues, false, t, q, qd, qdd, lambda, c,
                       &measureRow, &valueGradient);
  Forms::scaledOuterProduct(1.0, directionColumn.data, valueGradient.data, forceGradient.data);

  // [tt | tr] = d g + F dd/dq_c; the direction depends on the own body only
  if (ownBody) {
    // F is passed in, so directionGradient already holds F dd/dq_c and is added below with factor
    // 1.
    Forms::directionDerivative(force->direction, false, q, qd, c, F, &directionGradient);
    forceGradientTrans.matMatAdd(directionGradientTrans, *tt, false, false, 1.0, 1.0);
    forceGradientRot.matMatAdd(directionGradientRot, *tr, false, false, 1.0, 1.0);
  } else {
    // For another body the direction term is zero, so the blocks are plain copies of d g.
    forceGradientTrans.assignScaled(*tt, 1.0, false);
    forceGradientRot.assignScaled(*tr, 1.0, false);
  }
  // [rt | rr] = M(e, u) [tt | tr]
  Forms::pointMapRows(e, u, &rowPointMap, &productWorkspace, *tt, *tr, rt, rr);

  // rr += H(u, f), f = F d: the lever M(e, u) turns with the body
  if (!ownBody) return;
  // Product rule for M(e, u) f: the rows above hold M df, and this adds dM f with f held fixed. It
  // has to follow pointMapRows, which sets rr, and it touches rr only, since M does not depend on
  // the body's position.
  Forms::addLeverHessian(u, F, directionColumn.data, &leverForce, &leverHessian, rr);
}
