#pragma once

#include <string>

#include "MBS_BodyBodyConstraint_CqTLe_q.h"
#include "MBS_GearAngle.h"

class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_GearJoint;

/// (C_q^T lambda)_q of a gear, rows and columns of body 1: lambda +m1 d2a1/de2
/// (4 x 4, symmetric storage) when the body's initial rotation is exactly the
/// identity, zeros otherwise; no translational blocks.
class MBS_RiBo_RiBo_GearJoint_CqTLe_q_11 : public MBS_BodyBodyConstraint_CqTLe_q {
 public:
  explicit MBS_RiBo_RiBo_GearJoint_CqTLe_q_11(MBS_RiBo_RiBo_GearJoint* gear);
  ~MBS_RiBo_RiBo_GearJoint_CqTLe_q_11() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_GearJoint_CqTLe_q_11"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  MBS_RiBo_RiBo_GearJoint* gear;
  unsigned rowBodyIndex;
  unsigned colBodyIndex;
  /// copy of the gear's angle function of the body
  MBS_GearAngle angleFunction;
};
