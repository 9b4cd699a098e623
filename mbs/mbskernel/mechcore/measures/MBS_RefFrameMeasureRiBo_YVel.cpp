/*
 * Fixes coordinate 1 for a rigid-body point's velocity and forwards the value and its two
 * derivative rows to inherited component routines. The velocity is bilinear in rotation parameters
 * and their rates, which decides the vector each row receives.
 */
#include "MBS_RefFrameMeasureRiBo_YVel.h"

namespace {
// coordinate of this class: Y
const unsigned coordinate = 1;
}  // namespace

MBS_RefFrameMeasureRiBo_YVel::~MBS_RefFrameMeasureRiBo_YVel() = default;

double MBS_RefFrameMeasureRiBo_YVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {
  return evaluateComponent(coordinate, q, qd);
}

void MBS_RefFrameMeasureRiBo_YVel::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // Differentiating J(p, u) pd by p leaves pd as the remaining factor, hence qd and not q.
  componentRow_q(coordinate, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_YVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // Here the rates drop out and J(p, u) remains, so the row needs q.
  componentRow_qd(coordinate, q, bodyIndex, out);
}
