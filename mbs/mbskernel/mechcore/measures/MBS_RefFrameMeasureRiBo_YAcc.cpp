/*
 * Fixes the component index at 1 and forwards each query on a rigid-body point's acceleration to
 * an inherited component routine. The value needs positions, velocities and accelerations
 * together, while each derivative row is handed just one of the three vectors. No state is kept
 * here, so changing the index would redirect the value and all three rows together.
 */
#include "MBS_RefFrameMeasureRiBo_YAcc.h"

namespace {
// component of this class: Y
const unsigned component = 1;
}  // namespace

MBS_RefFrameMeasureRiBo_YAcc::~MBS_RefFrameMeasureRiBo_YAcc() = default;

double MBS_RefFrameMeasureRiBo_YAcc::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector* qdd,
                                              MBS_ModelConstraintDofVector*) {
  return evaluateComponent(component, q, qd, qdd);
}

void MBS_RefFrameMeasureRiBo_YAcc::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qdd,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // The q row is given accelerations, not positions: in J(p, u) pdd the factor p drops out on
  // differentiation and pdd stays.
  componentRow_q(component, qdd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_YAcc::getMeasure_qd(double, MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector* qd,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The velocity-quadratic part of the acceleration leaves a row that is linear in qd.
  componentRow_qd(component, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_YAcc::getMeasure_qdd(double, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelPhysicalDofVector*,
                                                  MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                  MBM_DenseMatrix* out) {
  // Accelerations enter linearly, so their coefficients depend on q.
  componentRow_qdd(component, q, bodyIndex, out);
}
