/*
 * Binds the acceleration measure of a rigid-body point to component 0. The class adds no
 * arithmetic or state of its own: each method passes the fixed component and the state vectors it
 * needs to the inherited component methods. evaluate takes all three state levels, while each row
 * method passes on just one.
 */
#include "MBS_RefFrameMeasureRiBo_XAcc.h"

namespace {
// component of this class: X
const unsigned component = 0;
}  // namespace

MBS_RefFrameMeasureRiBo_XAcc::~MBS_RefFrameMeasureRiBo_XAcc() = default;

double MBS_RefFrameMeasureRiBo_XAcc::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd,
                                              MBS_ModelConstraintDofVector*) {
  // Time and the constraint multipliers are not passed on, so they cannot affect the value.
  return evaluateComponent(component, q, qd, qdd);
}

void MBS_RefFrameMeasureRiBo_XAcc::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // The row by positions is built from the accelerations: of the state vectors only qdd is handed
  // over.
  componentRow_q(component, qdd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_XAcc::getMeasure_qd(double, MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The row by velocities is built from the velocities, so q and qdd are ignored here.
  componentRow_qd(component, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_XAcc::getMeasure_qdd(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  // The row by accelerations depends on the positions alone, as the acceleration is linear in qdd.
  componentRow_qdd(component, q, bodyIndex, out);
}
