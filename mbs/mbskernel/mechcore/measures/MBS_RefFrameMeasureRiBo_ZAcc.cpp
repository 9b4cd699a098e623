/*
 * Fixes the component index at 2 and hands a rigid-body point's acceleration value and its three
 * derivative rows to inherited component routines. Only the value call passes on the complete
 * state; the rows each forward the one vector left after differentiation. All four queries share
 * the constant, which keeps value and rows on the same axis.
 */
#include "MBS_RefFrameMeasureRiBo_ZAcc.h"

namespace {
// component of this class: Z
const unsigned component = 2;
}  // namespace

MBS_RefFrameMeasureRiBo_ZAcc::~MBS_RefFrameMeasureRiBo_ZAcc() = default;

double MBS_RefFrameMeasureRiBo_ZAcc::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd,
                                              MBS_ModelConstraintDofVector*) {
  return evaluateComponent(component, q, qd, qdd);
}

void MBS_RefFrameMeasureRiBo_ZAcc::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // Differentiating J(p, u) pdd by p leaves pdd, so the row is built from accelerations.
  componentRow_q(component, qdd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_ZAcc::getMeasure_qd(double, MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The term quadratic in the rotation rates is what depends on qd, and its derivative is linear
  // in them.
  componentRow_qd(component, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_ZAcc::getMeasure_qdd(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  // The coefficients of pdd are J(p, u), which needs positions.
  componentRow_qdd(component, q, bodyIndex, out);
}
