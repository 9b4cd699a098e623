/*
 * Fixes coordinate 2 for a rigid-body point's displacement and forwards the value, the position
 * row, that row's time rate and the second derivative to inherited component routines.
 * Construction and queries use one shared constant, so the component that was set up is also the
 * one evaluated.
 */
#include "MBS_RefFrameMeasureRiBo_ZDisp.h"

namespace {
// coordinate of this class: Z
const unsigned coordinate = 2;
}  // namespace

MBS_RefFrameMeasureRiBo_ZDisp::MBS_RefFrameMeasureRiBo_ZDisp(IO_DataModelBlock* block,
                                                             MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo_Disp(block, owner) {
  // Runs after the base constructor, which gets the block and the owner but no axis.
  initializeComponent(coordinate);
}

MBS_RefFrameMeasureRiBo_ZDisp::~MBS_RefFrameMeasureRiBo_ZDisp() = default;

double MBS_RefFrameMeasureRiBo_ZDisp::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  return evaluateComponent(coordinate, q);
}

void MBS_RefFrameMeasureRiBo_ZDisp::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The rotational entries are linear in the Euler parameters, so q must be the current position.
  componentRow(coordinate, q, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_ZDisp::getMeasure_qdT(double, MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) {
  // Because of that linearity, replacing q by qd turns the row into its time derivative.
  componentRateRow(coordinate, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_ZDisp::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned, unsigned) {
  // The state vectors are left out because the second derivative of a quadratic is constant;
  // lambda supplies the weight.
  componentHessian(coordinate, lambda, constraintIndex, blocks);
}
