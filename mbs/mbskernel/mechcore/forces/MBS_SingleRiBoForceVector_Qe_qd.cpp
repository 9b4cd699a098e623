/*
 * Computes how the force and its Euler-parameter part change with the velocities of one column
 * body. Here the dependence runs through the measures, whose derivatives are weighted by those of
 * the expression and multiplied by the direction. The owning force must have been evaluated at the
 * same state first, because its stored size, measure derivatives and last direction are used.
 */
#include "MBS_SingleRiBoForceVector_Qe_qd.h"

#include "MBS_3DUnitVector.h"
#include "MBS_ExpressionForceForms.h"
#include "MBS_SingleRiBoForceVector.h"

using Forms = MBS_ExpressionForceForms;

MBS_SingleRiBoForceVector_Qe_qd::MBS_SingleRiBoForceVector_Qe_qd(MBS_Body* columnBody,
                                                                 MBS_SingleRiBoForceVector* force)
    : MBS_SingleBodyForce_Qe_X(columnBody, force),
      directionColumn(3, 1, 0.0),
      valueGradient(1, 7, 0.0),
      measureRow(1, 7, 0.0),
      forceGradient(3, 7, 0.0),
      directionGradient(3, 7, 0.0),
      rowPointMap(4, 3, 0.0),
      forceGradientTrans(3, 3, 0, 0, forceGradient),
      forceGradientRot(3, 4, 0, 3, forceGradient),
      directionGradientTrans(3, 3, 0, 0, directionGradient),
      directionGradientRot(3, 4, 0, 3, directionGradient),
      owningForce(force),
      measures(force->measures),
      numOfMeasures(force->numOfMeasures),
      productWorkspace() {}

MBS_SingleRiBoForceVector_Qe_qd::~MBS_SingleRiBoForceVector_Qe_qd() = default;

void MBS_SingleRiBoForceVector_Qe_qd::updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                                          MBS_ModelPhysicalDofVector* qd,
                                                          MBS_ModelPhysicalDofVector* qdd,
                                                          MBS_ModelConstraintDofVector* lambda,
                                                          unsigned c) {
  MBS_SingleRiBoForceVector* force = owningForce;
  // The first index picks the rows (0 translational, 1 Euler parameters), the second the columns
  // in the same way.
  MBM_DenseStandAloneMatrix* tt = blocks[0][0];
  MBM_DenseStandAloneMatrix* tr = blocks[0][1];
  MBM_DenseStandAloneMatrix* rt = blocks[1][0];
  MBM_DenseStandAloneMatrix* rr = blocks[1][1];
  if (force->direction == nullptr || tt == nullptr || tr == nullptr || rt == nullptr ||
      rr == nullptr)
    return;
  const double* e = Forms::rotationalData(q, force->bodyIndex);
  if (e == nullptr) return;
  const double F = force->forceValue;

  // d at q; the force's last valid direction when the direction object has none
  MBM_DenseStandAloneVector& d = force->directionScratch;
  // The scratch vector is preloaded because the result of getUnitVector is not checked: if it
  // writes nothing, the last valid direction stands. The vector is shared by the pieces of the
  // force, hence the copy into directionColumn.
  for (unsigned i = 0; i < 3; ++i) d.data[i] = force->directionVector.data[i];
  force->direction->getUnitVector(q, qd, &d);
  for (unsigned i = 0; i < 3; ++i) directionColumn.data[i] = d.data[i];

  // g = sum_i dF/dmea_i dmea_i/dqd_c
  Forms::valueGradient(measures, force->measureDerivativeValues, true, t, q, qd, qdd, lambda, c,
                       &measureRow, &valueGradient);
  // forceGradient = d g
  for (unsigned j = 0; j < 7; ++j)
    for (unsigned i = 0; i < 3; ++i)
      forceGradient.data[i + 3 * j] = directionColumn.data[i] * valueGradient.data[j];

  // [tt | tr] = d g + F dd/dqd_c (no direction depends on velocities)
  force->direction->getUnitVector_qd(q, qd, c, &directionGradient);
  // getUnitVector_qd delivers the derivative of the unit vector alone, so F is multiplied in here.
  directionGradient.scaleInPlace(F);
  // The views split the seven columns: row 1, column 3 of forceGradient, stored at data[1 + 3 * 3]
  // = data[10], goes to row 1, column 0 of tr.
  forceGradientTrans.matMatAdd(directionGradientTrans, *tt, false, false, 1.0, 1.0);
  forceGradientRot.matMatAdd(directionGradientRot, *tr, false, false, 1.0, 1.0);
  // [rt | rr] = M(e, u) [tt | tr]
  Forms::pointMap(e, force->localPoint1.data, rowPointMap.data);
  // The last factor 0.0 drops the old content of rt and rr. No lever term follows as in the
  // coordinate piece, since M(e, u) depends on the Euler parameters and not on their rates.
  productWorkspace.matMatMult(rowPointMap, *tt, *rt, false, false, 1.0, 0.0);
  productWorkspace.matMatMult(rowPointMap, *tr, *rr, false, false, 1.0, 0.0);
}
