#pragma once

#include <string>

#include "MBS_BodyBodyConstraint_CqTLe_q.h"

class MBS_Measure;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_Time_Motion;

/// (C_q^T lambda)_q of a time motion, rows of body 1, columns of body 2: what the measure
/// writes for lambda_c d2m/(dq dq); blocks it does not write keep their content.
class MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12 : public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  explicit MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12(MBS_RiBo_RiBo_Time_Motion* motion);
  ~MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Time_Motion_CqTLe_q_12"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_Time_Motion* motion;
  unsigned rowBodyIndex;
  unsigned colBodyIndex;
  /// the motion's measure, not owned
  MBS_Measure* measure;
};
