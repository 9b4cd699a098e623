/*
 * Computes how the velocities of one column body change the torque's load on the Euler parameters.
 * The measure derivatives give a 1 x 7 gradient of the magnitude, which is spread along the axis
 * into a 3 x 7 matrix, multiplied by G2 transposed and copied into rt and rr. The magnitude and
 * the measure derivatives are read from the torque, so its addExternalForces must have run at the
 * same state.
 */
#include "MBS_SingleRiBoTorqueVector_Qe_qd.h"

#include "MBS_3DUnitVector.h"
#include "MBS_BodyCommons.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_SingleRiBoTorqueVector.h"

using Forms = MBS_ExpressionForceForms;

// eulerRowsTrans and eulerRowsRot are views into eulerRows, so eulerRows must be declared before
// them. The measure list is copied, so measures added to the torque later do not reach this piece.
MBS_SingleRiBoTorqueVector_Qe_qd::MBS_SingleRiBoTorqueVector_Qe_qd(
    MBS_Body* columnBody, MBS_SingleRiBoTorqueVector* torque)
    : MBS_SingleBodyForce_Qe_X(columnBody, torque),
      directionColumn(3, 1, 0.0),
      valueGradient(1, 7, 0.0),
      measureRow(1, 7, 0.0),
      torqueGradient(3, 7, 0.0),
      axisGradient(3, 7, 0.0),
      eulerRows(4, 7, 0.0),
      eulerRowsTrans(4, 3, 0, 0, eulerRows),
      eulerRowsRot(4, 4, 0, 3, eulerRows),
      owningForce(torque),
      measures(torque->measures),
      numOfMeasures(torque->numOfMeasures),
      forceBody(torque->body),
      forceBodyCommons(torque->bodyCommons),
      productWorkspace() {}

MBS_SingleRiBoTorqueVector_Qe_qd::~MBS_SingleRiBoTorqueVector_Qe_qd() = default;

void MBS_SingleRiBoTorqueVector_Qe_qd::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                           MBS_ModelPhysicalDofVector* qd,
                                                           MBS_ModelPhysicalDofVector* qdd,
                                                           MBS_ModelConstraintDofVector* lambda,
                                                           unsigned c) {
  MBS_SingleRiBoTorqueVector* torque = owningForce;
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (torque->axis == nullptr || rt == nullptr || rr == nullptr || forceBodyCommons == nullptr)
    return;

  // a at q; the torque's last valid axis when the axis object has none
  Forms::directionAt(torque->axis, torque->axisVector, q, qd, &torque->axisScratch,
                     directionColumn.data);
  // g = sum_i dT/dmea_i dmea_i/dqd_c
  Forms::valueGradient(measures, torque->measureDerivativeValues, true, t, q, qd, qdd, lambda, c,
                       &measureRow, &valueGradient);
  // P = a g + T da/dqd_c (no axis depends on velocities)
  Forms::scaledOuterProduct(1.0, directionColumn.data, valueGradient.data, torqueGradient.data);
  Forms::directionDerivative(torque->axis, true, q, qd, c, torque->torqueValue, &axisGradient);
  // Adding a zero axis term leaves a g: for a = (0, 0, 1) only the third row is nonzero and equals
  // g.
  torqueGradient.matMatAdd(axisGradient, torqueGradient, false, false, 1.0, 1.0);
  // [rt | rr] = (2 G)^T P
  forceBodyCommons->formLaterTerms();
  productWorkspace.matMatMult(forceBodyCommons->G2, torqueGradient, eulerRows, true, false, 1.0,
                              0.0);
  // The own body needs no extra term here, unlike in the position piece, because 2 G does not
  // depend on the rates.
  eulerRowsTrans.assignScaled(*rt, 1.0, false);
  eulerRowsRot.assignScaled(*rr, 1.0, false);
}
