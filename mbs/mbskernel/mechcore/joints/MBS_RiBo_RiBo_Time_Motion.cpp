/*
 * Makes a measure between two bodies follow a time law, as one constraint row. The constructor
 * finds the measure, checks its bodies, prepares the law and only then creates the eight pieces,
 * which take their derivatives from that measure. Later calls for the residual and its time
 * derivatives go to the law, which writes at constraintIndex. The residual uses the measure's
 * stored value, so the measure has to be evaluated for the current state first. Result output
 * combines the row's multiplier with the C_q^T pieces.
 */
#include "MBS_RiBo_RiBo_Time_Motion.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_MotionReaction.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_11.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_21.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqT_1.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqT_2.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTdT_1.h"
#include "MBS_RiBo_RiBo_Time_Motion_CqTdT_2.h"

MBS_RiBo_RiBo_Time_Motion::MBS_RiBo_RiBo_Time_Motion(IO_DataModelBlock* block, MBS_Model* model,
                                                     unsigned constraintIndex)
    : MBS_BodyBodyConstraint(block, model, constraintIndex, 1),
      u1{0.0, 0.0, 0.0},
      u2{0.0, 0.0, 0.0},
      measure(nullptr) {
  // Each early return in this constructor comes before setPieces, so a constraint that fails here
  // gets no pieces from it.
  if (block == nullptr || !errorString.empty() || bodies.size() < 2 || bodies[0] == nullptr ||
      bodies[1] == nullptr)
    return;
  // The points are in global coordinates and stay at the origin unless getValue writes them.
  double P1[3] = {0.0, 0.0, 0.0}, P2[3] = {0.0, 0.0, 0.0};
  std::string text, error;
  block->getValue("PointOfApplication_Body1", P1, IO_DOUBLE_VECTOR_3);
  block->getValue("PointOfApplication_Body2", P2, IO_DOUBLE_VECTOR_3);
  // Only these three measure types are accepted. The text handed out here is the input of
  // createExpressionAndRunIn below.
  if (!law.findMeasure(block, model,
                       {"MBS_RiBoRiBoMeasure_Diff_Angle", "MBS_RiBoRiBoMeasure_Diff_GlobalDistance",
                        "MBS_RiBoRiBoMeasure_Diff_x"},
                       &text, &error)) {
    appendErrorString(error);
    return;
  }
  MBS_Measure* found = law.measure;
  // Set before setPieces, because the pieces copy this pointer in their constructors and would
  // otherwise keep null.
  measure = found;
  // Bodies are compared position by position: a measure on bodies 5 and 7 is refused for a
  // constraint on 7 and 5, although the pair is the same.
  if (found->bodies.size() < 2 || found->bodies[0] == nullptr || found->bodies[1] == nullptr ||
      found->bodies[0]->identifier != bodies[0]->identifier ||
      found->bodies[1]->identifier != bodies[1]->identifier) {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must depend on same Bodies and same order as "
                      "Constraint BodyIDs!\n");
    return;
  }
  const std::string lawError = law.createExpressionAndRunIn(model, text);
  if (!lawError.empty()) {
    appendErrorString(block->getErrorString() + lawError);
    return;
  }

  // u_i = A_i^T (P_i - r_i) in body i's initial frame
  MBS_LockForms::toBodyFrame(bodies[0]->r0.data, bodies[0]->A0.data, P1, u1);
  // For example, r0 = (1, 0, 0), A0 = identity and P2 = (3, 0, 0) give u2 = (2, 0, 0).
  MBS_LockForms::toBodyFrame(bodies[1]->r0.data, bodies[1]->A0.data, P2, u2);
  if (!errorString.empty()) return;

  // Has to come last, since the piece constructors read the bodies, indices and measure from this
  // object.
  setPieces(new MBS_RiBo_RiBo_Time_Motion_CqT_1(this), new MBS_RiBo_RiBo_Time_Motion_CqT_2(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTdT_1(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTdT_2(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_11(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_21(this),
            new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22(this));
}

// Releases the pieces allocated in the constructor; the measure is not owned and is left alone.
MBS_RiBo_RiBo_Time_Motion::~MBS_RiBo_RiBo_Time_Motion() { deletePieces(); }

void MBS_RiBo_RiBo_Time_Motion::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* /*q*/,
                                                        MBS_ModelPhysicalDofVector* /*qd*/,
                                                        MBS_ModelPhysicalDofVector* /*qdd*/,
                                                        MBS_ModelConstraintDofVector* c) {
  law.writeResidual(t, c, constraintIndex);
}

void MBS_RiBo_RiBo_Time_Motion::get_C_t(double t, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector* c) {
  law.writeRate(t, c, constraintIndex);
}

void MBS_RiBo_RiBo_Time_Motion::get_C_t_order2(double t, MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector* c) {
  law.writeAcceleration(t, c, constraintIndex);
}

void MBS_RiBo_RiBo_Time_Motion::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  // Both bodies share the row's single multiplier. No piece is updated in this method, so the
  // C_q^T blocks must already belong to q.
  const double l = MBS_LockForms::multiplier(lambda, constraintIndex);
  MBS_MotionReaction::bodyReaction(q, bodyIndex1, u1, CqT_1, l, b1, b2, b3, b4);
  MBS_MotionReaction::bodyReaction(q, bodyIndex2, u2, CqT_2, l, b5, b6, b7, b8);
}

// The measure and the pieces from construction stay in place; only the run-in is computed again.
void MBS_RiBo_RiBo_Time_Motion::recomputeRunIn() { law.computeRunIn(owner); }
