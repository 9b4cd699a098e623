#include "MBS_SingleRiBoTorqueVector_Qe_q.h"

#include "MBS_3DUnitVector.h"
#include "MBS_BodyCommons.h"
#include "MBS_EulerParameterForms.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_SingleRiBoTorqueVector.h"

using Forms = MBS_ExpressionForceForms;

MBS_SingleRiBoTorqueVector_Qe_q::MBS_SingleRiBoTorqueVector_Qe_q(MBS_Body* columnBody,
                                                                 MBS_SingleRiBoTorqueVector* torque)
    : MBS_SingleBodyForce_Qe_X(columnBody, torque),
      directionColumn(3, 1, 0.0),
      valueGradient(1, 7, 0.0),
      measureRow(1, 7, 0.0),
      torqueGradient(3, 7, 0.0),
      axisGradient(3, 7, 0.0),
      eulerRows(4, 7, 0.0),
      ownBodyTerm(4, 7, 0.0),
      eulerRowsTrans(4, 3, 0, 0, eulerRows),
      eulerRowsRot(4, 4, 0, 3, eulerRows),
      ownBodyTermTrans(4, 3, 0, 0, ownBodyTerm),
      leverMatrix(4, 4, 0, 3, ownBodyTerm),
      owningForce(torque),
      measures(torque->measures),
      numOfMeasures(torque->numOfMeasures),
      forceBody(torque->body),
      forceBodyCommons(torque->bodyCommons),
      productWorkspace() {}

MBS_SingleRiBoTorqueVector_Qe_q::~MBS_SingleRiBoTorqueVector_Qe_q() = default;

void MBS_SingleRiBoTorqueVector_Qe_q::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd,
                                                          MBS_ModelConstraintDofVector* lambda,
                                                          unsigned c) {
  MBS_SingleRiBoTorqueVector* torque = owningForce;
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (torque->axis == nullptr || rt == nullptr || rr == nullptr || forceBodyCommons == nullptr)
    return;
  const double T = torque->torqueValue;

  // a at q; the torque's last valid axis when the axis object has none
  Forms::directionAt(torque->axis, torque->axisVector, q, qd, &torque->axisScratch,
                     directionColumn.data);
  // g = sum_i dT/dmea_i dmea_i/dq_c
  Forms::valueGradient(measures, torque->measureDerivativeValues, false, t, q, qd, qdd, lambda, c,
                       &measureRow, &valueGradient);
  // P = a g + T da/dq_c (zero for a body the axis does not depend on)
  Forms::scaledOuterProduct(1.0, directionColumn.data, valueGradient.data, torqueGradient.data);
  Forms::directionDerivative(torque->axis, false, q, qd, c, T, &axisGradient);
  torqueGradient.matMatAdd(axisGradient, torqueGradient, false, false, 1.0, 1.0);
  // R = (2 G)^T P
  forceBodyCommons->formLaterTerms();
  productWorkspace.matMatMult(forceBodyCommons->G2, torqueGradient, eulerRows, true, false, 1.0,
                              0.0);

  if (c != torque->bodyIndex) {
    eulerRowsTrans.assignScaled(*rt, 1.0, false);
    eulerRowsRot.assignScaled(*rr, 1.0, false);
    return;
  }
  // the own body's G turns with it: K(n) = d(2 G(e)^T (T a))/de at n = 2 T a
  double n[3];
  for (unsigned i = 0; i < 3; ++i) n[i] = 2.0 * T * directionColumn.data[i];
  // the view's 4 columns are contiguous in ownBodyTerm (leading dimension 4)
  MBS_EulerParameterForms::tMatrix(n, leverMatrix.data);
  // rt = R_t + 0, rr = R_r + K(n)
  eulerRowsTrans.matMatAdd(ownBodyTermTrans, *rt, false, false, 1.0, 1.0);
  eulerRowsRot.matMatAdd(leverMatrix, *rr, false, false, 1.0, 1.0);
}
