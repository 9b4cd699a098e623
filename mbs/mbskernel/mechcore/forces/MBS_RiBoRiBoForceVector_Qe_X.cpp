/*
 * Computes the four blocks of one Jacobian piece by the product rule. The derivative of F, from
 * the changing magnitude and the changing direction, gives the translational rows; the point map
 * of the row body turns these into the Euler-parameter rows, and a last term covers the change of
 * the map itself. Row body and derivative level are constructor flags, so the derived classes
 * share this code.
 */
#include "MBS_RiBoRiBoForceVector_Qe_X.h"

#include "MBS_3DUnitVector.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_RiBoRiBoForceVector.h"

using Forms = MBS_ExpressionForceForms;

// The four views refer to columns of forceGradient and directionGradient and see whatever is
// written there later. Members are initialised in declaration order, so both matrices must stay
// declared ahead of the views.
MBS_RiBoRiBoForceVector_Qe_X::MBS_RiBoRiBoForceVector_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                                                           MBS_RiBoRiBoForceVector* force,
                                                           bool rowOfBody1, bool velocityLevel)
    : MBS_BodyBodyForce_Qe_X(rowBody, columnBody, force),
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
      body1(force->body1),
      body1Index(force->body1Index),
      body1Commons(force->body1Commons),
      body2(force->body2),
      body2Index(force->body2Index),
      body2Commons(force->body2Commons),
      measures(force->measures),
      numOfMeasures(force->numOfMeasures),
      rowOfBody1(rowOfBody1),
      velocityLevel(velocityLevel),
      productWorkspace() {}

MBS_RiBoRiBoForceVector_Qe_X::~MBS_RiBoRiBoForceVector_Qe_X() = default;

void MBS_RiBoRiBoForceVector_Qe_X::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                       MBS_ModelPhysicalDofVector* qd,
                                                       MBS_ModelPhysicalDofVector* qdd,
                                                       MBS_ModelConstraintDofVector* lambda,
                                                       unsigned c) {
  MBS_RiBoRiBoForceVector* force = owningForce;
  MBM_DenseStandAloneMatrix *tt, *tr, *rt, *rr;
  if (force->direction == nullptr || !Forms::rigidBlocks(this, &tt, &tr, &rt, &rr)) return;
  // R is a model index like c, which lets the last step recognise the row body among the columns.
  const unsigned R = rowOfBody1 ? body1Index : body2Index;
  const double* pR = Forms::rotationalData(q, R);
  if (pR == nullptr) return;
  const double s = rowOfBody1 ? 1.0 : -1.0;
  const double f = force->forceValue;
  const double* uR = rowOfBody1 ? force->localPoint1.data : force->localPoint2.data;

  // e at q; the force's last valid direction when the direction object has none
  Forms::directionAt(force->direction, force->directionVector, q, qd, &force->directionScratch,
                     directionColumn.data);
  // g = sum_i df/dmea_i dmea_i/dx_c, forceGradient = e g, directionGradient = f de/dx_c
  Forms::valueGradient(measures, force->measureDerivativeValues, velocityLevel, t, q, qd, qdd,
                       lambda, c, &measureRow, &valueGradient);
  // Entry (i, j) is e_i g_j: e = (0, 0, 1) and g_0 = 2 put 2 into row 2 of column 0.
  Forms::scaledOuterProduct(1.0, directionColumn.data, valueGradient.data, forceGradient.data);
  Forms::directionDerivative(force->direction, velocityLevel, q, qd, c, f, &directionGradient);

  // [tt | tr] = s (e g + f de/dx_c), [rt | rr] = M(p_R, u_R) [tt | tr]
  forceGradientTrans.matMatAdd(directionGradientTrans, *tt, false, false, s, s);
  forceGradientRot.matMatAdd(directionGradientRot, *tr, false, false, s, s);
  // Needs tt and tr complete, signs included, since rt and rr are their products with M.
  Forms::pointMapRows(pR, uR, &rowPointMap, &productWorkspace, *tt, *tr, rt, rr);

  // rr += K(u_R, s f e): the lever M(p_R, u_R) turns with the row body
  if (velocityLevel || c != R) return;
  // M depends only on the Euler parameters of the row body, so its derivative appears in one
  // coordinate piece per row body. If body 1 has index 2, that is piece 4 (c = 2). The term is
  // added to the product already in rr, so it has to come last.
  Forms::addLeverHessian(uR, s * f, directionColumn.data, &leverForce, &leverHessian, rr);
}
