/*
 * Builds the Euler-parameter rows of one body's Jacobian under a two-body expression torque. The
 * constructor copies the body pointers, indices and measure list from the torque once, while every
 * update reads the torque's current axis, value and measure derivatives, so those must be up to
 * date before the call. A 3 x 7 torque derivative is formed first, then mapped to four rows by the
 * row body's G2 and split into the blocks rt and rr.
 */
#include "MBS_RiBoRiBoTorqueVector_Qe_X.h"

#include "MBS_3DUnitVector.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_RiBoRiBoTorqueVector.h"

using Forms = MBS_ExpressionForceForms;

// The two views are built on eulerRows, so eulerRows must stay declared before them: members are
// initialised in declaration order.
MBS_RiBoRiBoTorqueVector_Qe_X::MBS_RiBoRiBoTorqueVector_Qe_X(MBS_Body* rowBody,
                                                             MBS_Body* columnBody,
                                                             MBS_RiBoRiBoTorqueVector* torque,
                                                             bool rowOfBody1, bool velocityLevel)
    : MBS_BodyBodyForce_Qe_X(rowBody, columnBody, torque),
      directionColumn(3, 1, 0.0),
      valueGradient(1, 7, 0.0),
      measureRow(1, 7, 0.0),
      torqueGradient(3, 7, 0.0),
      axisGradient(3, 7, 0.0),
      torqueGradientSum(3, 7, 0.0),
      eulerRows(4, 7, 0.0),
      leverMatrix(4, 0.0),
      eulerRowsTrans(4, 3, 0, 0, eulerRows),
      eulerRowsRot(4, 4, 0, 3, eulerRows),
      owningForce(torque),
      body1(torque->body1),
      body1Index(torque->body1Index),
      body1Commons(torque->body1Commons),
      body2(torque->body2),
      body2Index(torque->body2Index),
      body2Commons(torque->body2Commons),
      measures(torque->measures),
      numOfMeasures(torque->numOfMeasures),
      rowOfBody1(rowOfBody1),
      velocityLevel(velocityLevel),
      productWorkspace() {}

MBS_RiBoRiBoTorqueVector_Qe_X::~MBS_RiBoRiBoTorqueVector_Qe_X() = default;

void MBS_RiBoRiBoTorqueVector_Qe_X::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector* qd,
                                                        MBS_ModelPhysicalDofVector* qdd,
                                                        MBS_ModelConstraintDofVector* lambda,
                                                        unsigned c) {
  MBS_RiBoRiBoTorqueVector* torque = owningForce;
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  MBS_BodyCommons* commonsR = rowOfBody1 ? body1Commons : body2Commons;
  if (torque->axis == nullptr || rt == nullptr || rr == nullptr || commonsR == nullptr) return;
  const unsigned R = rowOfBody1 ? body1Index : body2Index;
  const double s = rowOfBody1 ? 1.0 : -1.0;
  const double tau = torque->torqueValue;

  // a at q; the torque's last valid axis when the axis object has none
  Forms::directionAt(torque->axis, torque->axisVector, q, qd, &torque->axisScratch,
                     directionColumn.data);
  // g = sum_i dtau/dmea_i dmea_i/dx_c, torqueGradient = s a g, axisGradient = s tau da/dx_c
  Forms::valueGradient(measures, torque->measureDerivativeValues, velocityLevel, t, q, qd, qdd,
                       lambda, c, &measureRow, &valueGradient);
  // Entry (i, j) is s a_i g_j: with s = -1, a = (0, 0, 1) and g_j = 2, column j becomes (0, 0,
  // -2).
  Forms::scaledOuterProduct(s, directionColumn.data, valueGradient.data, torqueGradient.data);
  Forms::directionDerivative(torque->axis, velocityLevel, q, qd, c, s * tau, &axisGradient);
  torqueGradient.matMatAdd(axisGradient, torqueGradientSum, false, false, 1.0, 1.0);

  // [rt | rr] = (2 G_R)^T torqueGradientSum
  commonsR->formLaterTerms();
  productWorkspace.matMatMult(commonsR->G2, torqueGradientSum, eulerRows, true, false, 1.0, 0.0);
  // Both blocks are overwritten here, so the lever term can only be added to rr afterwards.
  eulerRowsTrans.assignScaled(*rt, 1.0, false);
  eulerRowsRot.assignScaled(*rr, 1.0, false);

  // rr += d(2 G(p)^T n)/dp = 2 T(n) at n = s tau a: the row body's G turns with it
  if (velocityLevel || c != R) return;
  // G2 depends on the row body's own Euler parameters alone, hence the return above for another
  // column body or for velocities. For s = -1, tau = 5, a = (0, 0, 1), n is (0, 0, -5).
  double n[3];
  for (unsigned i = 0; i < 3; ++i) n[i] = s * tau * directionColumn.data[i];
  MBS_EulerParameterForms::tMatrix(n, leverMatrix.data);
  leverMatrix.scaleInPlace(2.0);
  rr->matMatAdd(leverMatrix, *rr, false, false, 1.0, 1.0);
}
