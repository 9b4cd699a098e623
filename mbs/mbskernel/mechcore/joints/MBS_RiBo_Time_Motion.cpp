#include "MBS_RiBo_Time_Motion.h"

#include <cctype>

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_ModelConstraintDofVector.h"
#include "MBS_MotionReaction.h"
#include "MBS_RiBo_Time_Motion_CqT.h"
#include "MBS_RiBo_Time_Motion_CqTLe_q.h"
#include "MBS_RiBo_Time_Motion_CqTdT.h"

MBS_RiBo_Time_Motion::MBS_RiBo_Time_Motion(IO_DataModelBlock* block, MBS_Model* model,
                                           unsigned constraintIndex)
    : MBS_SingleBodyConstraint(block, model, constraintIndex), u{0.0, 0.0, 0.0}, measure(nullptr) {
  if (block == nullptr || !errorString.empty() || bodies.empty() || bodies[0] == nullptr) return;
  double P[3] = {0.0, 0.0, 0.0};
  std::string label, text;
  block->getValue("PointOfApplication_Body1", P, IO_DOUBLE_VECTOR_3);
  block->getValue("Measure", &label);
  for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  block->getValue("MotionExpression", &text);
  if (block->hasKey("ActivationPeriod")) block->getValue("ActivationPeriod", &law.T);
  if (block->isErrorOccured()) {
    appendErrorString(block->getErrorString());
    return;
  }

  MBS_InternalModel* internal = model != nullptr && model->getClassName() == "MBS_InternalModel"
                                    ? static_cast<MBS_InternalModel*>(model)
                                    : nullptr;
  MBS_Measure* found = internal != nullptr ? internal->getMeasureByLabel(label) : nullptr;
  if (found == nullptr) {
    appendErrorString(block->getErrorString() + "Given Measure for Motion <" + label +
                      "> does not exist!\n");
    return;
  }
  const std::string kind = found->getClassName();
  if (kind != "MBS_RefFrameMeasureRiBo_XDisp" && kind != "MBS_RefFrameMeasureRiBo_YDisp" &&
      kind != "MBS_RefFrameMeasureRiBo_ZDisp" && kind != "MBS_RefFrameMeasureRiBo_Angle") {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must be of type Translational or Rotational!\n");
    return;
  }
  measure = found;
  law.measure = found;
  if (found->bodies.size() != 1 || found->bodies[0] == nullptr ||
      found->bodies[0]->identifier != bodies[0]->identifier) {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must not depend on Bodies different from "
                      "Constraint BodyIDs!\n");
    return;
  }
  const std::string lawError = law.createExpression(internal, text);
  if (!lawError.empty()) {
    appendErrorString(block->getErrorString() + lawError);
    return;
  }

  // u = A^T (P - r) in the body's initial frame
  MBS_MotionReaction::toBodyFrame(bodies[0]->r0.data, bodies[0]->A0.data, P, u);

  law.evaluateMeasureAtInitialState(model);
  law.computeRunInCoefficients();
  if (!errorString.empty()) return;

  CqTLe_q = new MBS_RiBo_Time_Motion_CqTLe_q(this);
  CqTLe_qPieces = {CqTLe_q};
  CqTLe_qRowBodyIndices = {bodyIndex};
  CqTLe_qColBodyIndices = {bodyIndex};
  CqT = new MBS_RiBo_Time_Motion_CqT(this);
  CqTPieces = {CqT};
  CqTBodyIndices = {bodyIndex};
  CqTdT = new MBS_RiBo_Time_Motion_CqTdT(this);
  CqTdTPieces = {CqTdT};
}

MBS_RiBo_Time_Motion::~MBS_RiBo_Time_Motion() {
  delete CqTLe_q;
  delete CqT;
  delete CqTdT;
}

void MBS_RiBo_Time_Motion::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                                   MBS_ModelPhysicalDofVector* qd,
                                                   MBS_ModelPhysicalDofVector* qdd,
                                                   MBS_ModelConstraintDofVector* c) {
  MBS_ExtConstraint::getAndUpdateConstraints(t, q, qd, qdd, c);
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row == nullptr || measure == nullptr) return;
  row[0] = measure->value - law.value(t);
}

void MBS_RiBo_Time_Motion::get_C_t(double t, MBS_ModelPhysicalDofVector*,
                                   MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                   MBS_ModelConstraintDofVector* c) {
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row != nullptr) row[0] = -law.rate(t);
}

void MBS_RiBo_Time_Motion::get_C_t_order2(double t, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                          MBS_ModelConstraintDofVector* c) {
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row != nullptr) row[0] = -law.acceleration(t);
}

void MBS_RiBo_Time_Motion::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector*, MBM_DenseVector*, MBM_DenseVector*,
    MBM_DenseVector*) {
  const double l = MBS_MotionReaction::multiplier(lambda, constraintIndex);
  MBS_MotionReaction::bodyReaction(q, bodyIndex, u, CqT, l, b1, b2, b3, b4);
}

void MBS_RiBo_Time_Motion::recomputeRunIn() {
  law.evaluateMeasureAtInitialState(owner);
  law.computeRunInCoefficients();
}
