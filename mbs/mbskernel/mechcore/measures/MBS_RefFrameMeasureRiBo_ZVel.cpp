/*
 * Fixes coordinate 2 for a rigid-body point's velocity and forwards the value and its rows by q
 * and qd to inherited component routines. Each row receives the opposite vector to the one it
 * differentiates by, as the rotational part is a product of both.
 */
#include "MBS_RefFrameMeasureRiBo_ZVel.h"

namespace {
// coordinate of this class: Z
const unsigned coordinate = 2;
}  // namespace

MBS_RefFrameMeasureRiBo_ZVel::~MBS_RefFrameMeasureRiBo_ZVel() = default;

double MBS_RefFrameMeasureRiBo_ZVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {
  return evaluateComponent(coordinate, q, qd);
}

void MBS_RefFrameMeasureRiBo_ZVel::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // Of J(p, u) pd, the derivative by p keeps pd, so rates are passed on.
  componentRow_q(coordinate, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_ZVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The derivative by pd is J(p, u) itself and needs positions.
  componentRow_qd(coordinate, q, bodyIndex, out);
}
