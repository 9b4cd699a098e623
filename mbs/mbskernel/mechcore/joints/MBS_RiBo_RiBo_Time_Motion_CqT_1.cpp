/*
 * Fetches the measure's derivative with respect to body 1's coordinates into a scratch row, then
 * distributes it to the C_q^T blocks.
 */
#include "MBS_RiBo_RiBo_Time_Motion_CqT_1.h"

#include "MBS_Body.h"
#include "MBS_Measure.h"
#include "MBS_MotionReaction.h"
#include "MBS_RiBo_RiBo_Time_Motion.h"

// The row has 7 columns, 3 translations and 4 Euler parameters, and is a member so that each
// update reuses it.
MBS_RiBo_RiBo_Time_Motion_CqT_1::MBS_RiBo_RiBo_Time_Motion_CqT_1(MBS_RiBo_RiBo_Time_Motion* motion)
    : MBS_BodyBody_CqT(motion->bodies[0]->numTransDof, motion->bodies[0]->numRotDof,
                       motion->bodies[0]->numFlexDof, 1),
      motion(motion),
      bodyIndex(motion->bodyIndex1),
      otherBodyIndex(motion->bodyIndex2),
      row(1, 7, 0.0),
      measure(motion->measure) {}

MBS_RiBo_RiBo_Time_Motion_CqT_1::~MBS_RiBo_RiBo_Time_Motion_CqT_1() = default;

void MBS_RiBo_RiBo_Time_Motion_CqT_1::update(double t, MBS_ModelPhysicalDofVector* q,
                                             MBS_ModelPhysicalDofVector* qd,
                                             MBS_ModelPhysicalDofVector* qdd) {
  // Without a measure the blocks keep their content.
  if (measure == nullptr) return;
  // the model's measure pass has evaluated the measure for this state
  measure->getMeasure_q(t, q, qd, qdd, nullptr, bodyIndex, &row);
  MBS_MotionReaction::copyMeasureRow(row, this);
}
