/*
 * Supplies the second-derivative term of the single-body motion by handing the whole calculation
 * to the measure. The piece contributes the block table, the constraint's row number and the body
 * indices, and the measure writes the blocks.
 */
#include "MBS_RiBo_Time_Motion_CqTLe_q.h"

#include "MBS_Body.h"
#include "MBS_Measure.h"
#include "MBS_RiBo_Time_Motion.h"

// Rows and columns both belong to the one body, so its sizes are passed twice. The measure pointer
// is copied here, so a later change of motion->measure would not reach this piece.
MBS_RiBo_Time_Motion_CqTLe_q::MBS_RiBo_Time_Motion_CqTLe_q(MBS_RiBo_Time_Motion* motion)
    : MBS_BodyGroundConstraint_CqTLe_q(motion->bodies[0]->numTransDof, motion->bodies[0]->numRotDof,
                                       motion->bodies[0]->numFlexDof,
                                       motion->bodies[0]->numTransDof, motion->bodies[0]->numRotDof,
                                       motion->bodies[0]->numFlexDof),
      motion(motion),
      rowBodyIndex(0),
      colBodyIndex(0),
      measure(motion->measure) {}

MBS_RiBo_Time_Motion_CqTLe_q::~MBS_RiBo_Time_Motion_CqTLe_q() = default;

void MBS_RiBo_Time_Motion_CqTLe_q::update(double t, MBS_ModelPhysicalDofVector* q,
                                          MBS_ModelPhysicalDofVector* qd,
                                          MBS_ModelPhysicalDofVector* qdd,
                                          MBS_ModelConstraintDofVector* lambda) {
  // Without a measure the blocks keep their present values.
  if (measure == nullptr) return;
  // the reference-frame measures of a single-body motion ignore the two indices (0, 0)
  measure->getMeasure_qTLe_q(t, q, qd, qdd, lambda, motion->constraintIndex, &blocks[0][0],
                             rowBodyIndex, colBodyIndex);
}
