/*
 * Fixes coordinate 1 for a rigid-body point's displacement and forwards the value, its row, the
 * rate of that row and the second derivative to inherited component routines. The constructor must
 * pass the same index as the queries, since setup and evaluation would otherwise refer to
 * different axes.
 */
#include "MBS_RefFrameMeasureRiBo_YDisp.h"

namespace {
// coordinate of this class: Y
const unsigned coordinate = 1;
}  // namespace

MBS_RefFrameMeasureRiBo_YDisp::MBS_RefFrameMeasureRiBo_YDisp(IO_DataModelBlock* block,
                                                             MBS_Model* owner)
    : MBS_RefFrameMeasureRiBo_Disp(block, owner) {
  // The base constructor receives no axis, so the component setup has to follow it here.
  initializeComponent(coordinate);
}

MBS_RefFrameMeasureRiBo_YDisp::~MBS_RefFrameMeasureRiBo_YDisp() = default;

double MBS_RefFrameMeasureRiBo_YDisp::evaluate(double, MBS_ModelPhysicalDofVector* q,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector*) {
  return evaluateComponent(coordinate, q);
}

void MBS_RefFrameMeasureRiBo_YDisp::getMeasure_q(double, MBS_ModelPhysicalDofVector* q,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned bodyIndex,
                                                 MBM_DenseMatrix* out) {
  // The rotated point is quadratic in the Euler parameters, so its row still depends on q.
  componentRow(coordinate, q, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_YDisp::getMeasure_qdT(double, MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector*,
                                                   MBS_ModelConstraintDofVector*,
                                                   unsigned bodyIndex, MBM_DenseMatrix* out) {
  // A row linear in q has a rate of the same form with qd in its place.
  componentRateRow(coordinate, qd, bodyIndex, out);
}

void MBS_RefFrameMeasureRiBo_YDisp::getMeasure_qTLe_q(
    double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, unsigned constraintIndex,
    MBM_DenseStandAloneMatrix** blocks, unsigned, unsigned) {
  // Differentiating the quadratic twice removes q; what remains is constant apart from the
  // multiplier.
  componentHessian(coordinate, lambda, constraintIndex, blocks);
}
