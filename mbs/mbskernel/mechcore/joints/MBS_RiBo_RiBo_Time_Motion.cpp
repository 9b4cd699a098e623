#include "MBS_RiBo_RiBo_Time_Motion.h"

#include <cctype>

#include "IO_DataModelBlock.h"
#include "MBM_DenseVector.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"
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
  if (block == nullptr || !errorString.empty() || bodies.size() < 2 || bodies[0] == nullptr ||
      bodies[1] == nullptr)
    return;
  double P1[3] = {0.0, 0.0, 0.0}, P2[3] = {0.0, 0.0, 0.0};
  std::string label, text;
  block->getValue("PointOfApplication_Body1", P1, IO_DOUBLE_VECTOR_3);
  block->getValue("PointOfApplication_Body2", P2, IO_DOUBLE_VECTOR_3);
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
  if (kind != "MBS_RiBoRiBoMeasure_Diff_Angle" &&
      kind != "MBS_RiBoRiBoMeasure_Diff_GlobalDistance" && kind != "MBS_RiBoRiBoMeasure_Diff_x") {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must be of type Translational or Rotational!\n");
    return;
  }
  measure = found;
  law.measure = found;
  if (found->bodies.size() < 2 || found->bodies[0] == nullptr || found->bodies[1] == nullptr ||
      found->bodies[0]->identifier != bodies[0]->identifier ||
      found->bodies[1]->identifier != bodies[1]->identifier) {
    appendErrorString(block->getErrorString() +
                      "Given Measure for Motion must depend on same Bodies and same order as "
                      "Constraint BodyIDs!\n");
    return;
  }
  const std::string lawError = law.createExpression(internal, text);
  if (!lawError.empty()) {
    appendErrorString(block->getErrorString() + lawError);
    return;
  }

  // u_i = A_i^T (P_i - r_i) in body i's initial frame
  MBS_MotionReaction::toBodyFrame(bodies[0]->r0.data, bodies[0]->A0.data, P1, u1);
  MBS_MotionReaction::toBodyFrame(bodies[1]->r0.data, bodies[1]->A0.data, P2, u2);

  law.evaluateMeasureAtInitialState(model);
  law.computeRunInCoefficients();
  if (!errorString.empty()) return;

  CqTLe_q_11 = new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_11(this);
  CqTLe_q_12 = new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12(this);
  CqTLe_q_21 = new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_21(this);
  CqTLe_q_22 = new MBS_RiBo_RiBo_Time_Motion_CqTLe_q_22(this);
  CqTLe_qPieces = {CqTLe_q_11, CqTLe_q_12, CqTLe_q_21, CqTLe_q_22};
  CqTLe_qRowBodyIndices = {bodyIndex1, bodyIndex1, bodyIndex2, bodyIndex2};
  CqTLe_qColBodyIndices = {bodyIndex1, bodyIndex2, bodyIndex1, bodyIndex2};
  CqT_1 = new MBS_RiBo_RiBo_Time_Motion_CqT_1(this);
  CqT_2 = new MBS_RiBo_RiBo_Time_Motion_CqT_2(this);
  CqTPieces = {CqT_1, CqT_2};
  CqTBodyIndices = {bodyIndex1, bodyIndex2};
  CqTdT_1 = new MBS_RiBo_RiBo_Time_Motion_CqTdT_1(this);
  CqTdT_2 = new MBS_RiBo_RiBo_Time_Motion_CqTdT_2(this);
  CqTdTPieces = {CqTdT_1, CqTdT_2};
}

MBS_RiBo_RiBo_Time_Motion::~MBS_RiBo_RiBo_Time_Motion() {
  delete CqTLe_q_11;
  delete CqTLe_q_12;
  delete CqTLe_q_21;
  delete CqTLe_q_22;
  delete CqT_1;
  delete CqT_2;
  delete CqTdT_1;
  delete CqTdT_2;
}

void MBS_RiBo_RiBo_Time_Motion::getAndUpdateConstraints(double t, MBS_ModelPhysicalDofVector* q,
                                                        MBS_ModelPhysicalDofVector* qd,
                                                        MBS_ModelPhysicalDofVector* qdd,
                                                        MBS_ModelConstraintDofVector* c) {
  MBS_ExtConstraint::getAndUpdateConstraints(t, q, qd, qdd, c);
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row == nullptr || measure == nullptr) return;
  row[0] = measure->value - law.value(t);
}

void MBS_RiBo_RiBo_Time_Motion::get_C_t(double t, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                                        MBS_ModelConstraintDofVector* c) {
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row != nullptr) row[0] = -law.rate(t);
}

void MBS_RiBo_RiBo_Time_Motion::get_C_t_order2(double t, MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelPhysicalDofVector*,
                                               MBS_ModelConstraintDofVector* c) {
  double* row = MBS_MotionReaction::rows(c, constraintIndex);
  if (row != nullptr) row[0] = -law.acceleration(t);
}

void MBS_RiBo_RiBo_Time_Motion::getConstraintForcesAndTorques4ResultFile(
    MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
    MBS_ModelConstraintDofVector* lambda, MBM_DenseVector* b1, MBM_DenseVector* b2,
    MBM_DenseVector* b3, MBM_DenseVector* b4, MBM_DenseVector* b5, MBM_DenseVector* b6,
    MBM_DenseVector* b7, MBM_DenseVector* b8) {
  const double l = MBS_MotionReaction::multiplier(lambda, constraintIndex);
  MBS_MotionReaction::bodyReaction(q, bodyIndex1, u1, CqT_1, l, b1, b2, b3, b4);
  MBS_MotionReaction::bodyReaction(q, bodyIndex2, u2, CqT_2, l, b5, b6, b7, b8);
}

void MBS_RiBo_RiBo_Time_Motion::recomputeRunIn() {
  law.evaluateMeasureAtInitialState(owner);
  law.computeRunInCoefficients();
}
