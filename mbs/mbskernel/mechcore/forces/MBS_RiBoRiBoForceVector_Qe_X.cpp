#include "MBS_RiBoRiBoForceVector_Qe_X.h"

#include "MBS_3DUnitVector.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_RiBoRiBoForceVector.h"

using Forms = MBS_ExpressionForceForms;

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
  MBM_DenseStandAloneMatrix* tt = blocks[0][0];
  MBM_DenseStandAloneMatrix* tr = blocks[0][1];
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (force->direction == nullptr || tt == nullptr || tr == nullptr || rt == nullptr ||
      rr == nullptr)
    return;
  const unsigned R = rowOfBody1 ? body1Index : body2Index;
  const double* pR = Forms::rotationalData(q, R);
  if (pR == nullptr) return;
  const double s = rowOfBody1 ? 1.0 : -1.0;
  const double f = force->forceValue;
  const double* uR = rowOfBody1 ? force->localPoint1.data : force->localPoint2.data;

  // e at q; the force's last valid direction when the direction object has none
  MBM_DenseStandAloneVector& e = force->directionScratch;
  for (unsigned i = 0; i < 3; ++i) e.data[i] = force->directionVector.data[i];
  force->direction->getUnitVector(q, qd, &e);
  for (unsigned i = 0; i < 3; ++i) directionColumn.data[i] = e.data[i];

  // g = sum_i df/dmea_i dmea_i/dx_c
  Forms::valueGradient(measures, force->measureDerivativeValues, velocityLevel, t, q, qd, qdd,
                       lambda, c, &measureRow, &valueGradient);
  // forceGradient = e g
  for (unsigned j = 0; j < 7; ++j)
    for (unsigned i = 0; i < 3; ++i)
      forceGradient.data[i + 3 * j] = directionColumn.data[i] * valueGradient.data[j];
  // directionGradient = f de/dx_c
  if (velocityLevel)
    force->direction->getUnitVector_qd(q, qd, c, &directionGradient);
  else
    force->direction->getUnitVector_q(q, qd, c, &directionGradient);
  directionGradient.scaleInPlace(f);

  // [tt | tr] = s (e g + f de/dx_c)
  forceGradientTrans.matMatAdd(directionGradientTrans, *tt, false, false, s, s);
  forceGradientRot.matMatAdd(directionGradientRot, *tr, false, false, s, s);
  // [rt | rr] = M(p_R, u_R) [tt | tr]
  Forms::pointMap(pR, uR, rowPointMap.data);
  productWorkspace.matMatMult(rowPointMap, *tt, *rt, false, false, 1.0, 0.0);
  productWorkspace.matMatMult(rowPointMap, *tr, *rr, false, false, 1.0, 0.0);

  // rr += K(u_R, s f e): the lever M(p_R, u_R) turns with the row body
  if (velocityLevel || c != R) return;
  for (unsigned i = 0; i < 3; ++i) leverForce.data[i] = s * f * directionColumn.data[i];
  Forms::leverHessian(uR, leverForce.data, leverHessian.data);
  rr->matMatAdd(leverHessian, *rr, false, false, 1.0, 1.0);
}
