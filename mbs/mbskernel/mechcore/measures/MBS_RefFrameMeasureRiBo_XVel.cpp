/*
 * Binds the velocity measure of a rigid-body point to the global X coordinate. The inherited
 * component methods do all the work; this class only supplies coordinate 0 and chooses which state
 * vector each of them receives.
 */
#include "MBS_RefFrameMeasureRiBo_XVel.h"

namespace {
// coordinate of this class: X
const unsigned coordinate = 0;
}  // namespace

MBS_RefFrameMeasureRiBo_XVel::~MBS_RefFrameMeasureRiBo_XVel() = default;

double MBS_RefFrameMeasureRiBo_XVel::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                              MBS_ModelPhysicalDofVector* qd,
                                              MBS_ModelPhysicalDofVector*,
                                              MBS_ModelConstraintDofVector*) {
  // Accelerations are not passed on, since a velocity depends on q and qd only.
  return evaluateComponent(coordinate, q, qd);
}

void MBS_RefFrameMeasureRiBo_XVel::getMeasure_q(double, MBS_ModelPhysicalDofVector*,
                                                MBS_ModelPhysicalDofVector* qd,
                                                MBS_ModelPhysicalDofVector*,
                                                MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                MBM_DenseMatrix* out) {
  // The row by positions needs the velocities, not the positions, because the velocity is linear
  // in p.
  componentRow_q(coordinate, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_XVel::getMeasure_qd(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The row by velocities needs the positions, because the factor before pd is J(p, u).
  componentRow_qd(coordinate, q, bodyIndex, out);
}
