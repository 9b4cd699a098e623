/*
 * Drives one displacement or angle of a rigid body along a prescribed function of time. The
 * constructor reads the model block, finds the measure and the law, checks them, and only then
 * creates the three Jacobian pieces. After that the residual and its time derivatives come from
 * the motion law, while the pieces supply the derivatives by q. Errors are collected in
 * errorString, and a constructor that stops early leaves the object without pieces.
 */
#include "MBS_RiBo_Time_Motion.h"

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"
#include "MBS_Body.h"
#include "MBS_LockForms.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_MotionReaction.h"
#include "MBS_RiBo_Time_Motion_CqT.h"
#include "MBS_RiBo_Time_Motion_CqTLe_q.h"
#include "MBS_RiBo_Time_Motion_CqTdT.h"

// u and measure get defined values first, so they are valid to read even when the constructor
// returns early.
MBS_RiBo_Time_Motion::MBS_RiBo_Time_Motion(IO_DataModelBlock* block, MBS_Model* model,
                                           unsigned constraintIndex)
    : MBS_SingleBodyConstraint(block, model, constraintIndex), u{0.0, 0.0, 0.0}, measure(nullptr) {
  // bodies[0] is dereferenced further down, so a block that gave no body must stop here.
  if (block == nullptr || !errorString.empty() || bodies.empty() || bodies[0] == nullptr) return;
  double P[3] = {0.0, 0.0, 0.0};
  std::string text, error;
  block->getValue("PointOfApplication_Body1", P, IO_DOUBLE_VECTOR_3);
  // the studio writes the ground's point too; a known key, with no use here
  block->hasKey("PointOfApplication_Body2");
  if (!law.findMeasure(block, model,
                       {"MBS_RefFrameMeasureRiBo_XDisp", "MBS_RefFrameMeasureRiBo_YDisp",
                        "MBS_RefFrameMeasureRiBo_ZDisp", "MBS_RefFrameMeasureRiBo_Angle"},
                       &text, &error)) {
    appendErrorString(error);
    return;
  }
  // The pointer is stored before the checks below, so a non-null measure does not prove that
  // construction succeeded.
  MBS_Measure* found = law.measure;
  measure = found;
  // The measure must depend on exactly one body, the constrained one, as the constraint has
  // Jacobian columns for that body alone. Bodies are compared by identifier, not by address.
  if (found->bodies.size() != 1 || found->bodies[0] == nullptr ||
      found->bodies[0]->identifier != bodies[0]->identifier) {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must not depend on Bodies different from "
                      "Constraint BodyIDs!\n");
    return;
  }
  const std::string lawError = law.createExpressionAndRunIn(model, text);
  if (!lawError.empty()) {
    appendErrorString(block->getErrorString() + lawError);
    return;
  }

  // u = A^T (P - r) in the body's initial frame
  MBS_LockForms::toBodyFrame(bodies[0]->r0.data, bodies[0]->A0.data, P, u);
  if (!errorString.empty()) return;

  // This comes last because the pieces read the motion while they are built: the CqTLe_q piece
  // copies the measure pointer and takes its block sizes from bodies[0].
  setPieces(new MBS_RiBo_Time_Motion_CqT(this), new MBS_RiBo_Time_Motion_CqTdT(this),
            new MBS_RiBo_Time_Motion_CqTLe_q(this));
}

// It also runs after a constructor that returned early, so deletePieces() must cope with pieces
// that were never set.
MBS_RiBo_Time_Motion::~MBS_RiBo_Time_Motion() { deletePieces(); }

// The coordinate arguments are ignored, so the measure must already have been evaluated for the
// current state, or the residual mixes an old m with the new s(t).
void MBS_RiBo_Time_Motion::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* /*q*/,
                                                   MBS_ModelPhysicalDofVector* /*qd*/,
                                                   MBS_ModelPhysicalDofVector* /*qdd*/,
                                                   MBS_ModelConstraintDofVector* c) {
  law.writeResidual(t, c, constraintIndex);
}

// Only the explicit time dependence counts here: for s(t) = 3t the row gets -3, whatever the
// body's velocity.
void MBS_RiBo_Time_Motion::get_C_t(double t, MBS_ModelPhysicalDofVector*,
                                   MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                   MBS_ModelConstraintDofVector* c) {
  law.writeRate(t, c, constraintIndex);
}

// For s(t) = 2t^2 the row gets -4.
void MBS_RiBo_Time_Motion::get_C_t_order2(double t, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* c) {
  law.writeAcceleration(t, c, constraintIndex);
}

// The reaction is built from this row's multiplier, the CqT piece and the application point u in
// body coordinates.
void MBS_RiBo_Time_Motion::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*) {
  const double l = MBS_LockForms::multiplier(lambda, constraintIndex);
  MBS_MotionReaction::bodyReaction(q, bodyIndex, u, CqT, l, b1, b2, b3, b4);
}

// The law's expression text is not passed again; only the run-in is recomputed.
void MBS_RiBo_Time_Motion::recomputeRunIn() { law.computeRunIn(owner); }
