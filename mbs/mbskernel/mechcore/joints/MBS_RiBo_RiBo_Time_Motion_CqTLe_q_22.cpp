/*
 * Provides the body 2 by body 2 part of (C_q^T lambda)_q by letting the motion's measure write its
 * second derivatives directly into this piece's blocks.
 */
#include "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22.h"

#include "MBS_Body.h"
#include "MBS_Measure.h"
#include "MBS_RiBo_RiBo_Time_Motion.h"

// Rows and columns are both sized from body 2. The measure pointer is copied once, so the motion
// must have set it before creating this piece.
MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22::MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22(
    MBS_RiBo_RiBo_Time_Motion* motion)
    : MBS_BodyBodyConstraint_CqTLe_q(motion->bodies[1]->numTransDof, motion->bodies[1]->numRotDof,
                                     motion->bodies[1]->numFlexDof, motion->bodies[1]->numTransDof,
                                     motion->bodies[1]->numRotDof, motion->bodies[1]->numFlexDof),
      motion(motion),
      rowBodyIndex(motion->bodyIndex2),
      colBodyIndex(motion->bodyIndex2),
      measure(motion->measure) {}

MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22::~MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22() = default;

void MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22::update(double t, MBS_ModelPhysicalDofVector* q,
                                                  MBS_ModelPhysicalDofVector* qd,
                                                  MBS_ModelPhysicalDofVector* qdd,
                                                  MBS_ModelConstraintDofVector* lambda) {
  if (measure == nullptr) return;
  // The address of the first table entry gives the measure access to the blocks; constraintIndex
  // tells it which constraint row lambda is for.
  measure->getMeasure_qTLe_q(t, q, qd, qdd, lambda, motion->constraintIndex, &blocks[0][0],
                             rowBodyIndex, colBodyIndex);
}
