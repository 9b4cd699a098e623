#pragma once

#include <string>

#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

/// d(C_q^T lambda_b)/dq of the inner constraint (kind 105): (R,R) = 2 lambda_b I4 (diagonal
/// storage), lambda_b the body's inner multiplier.
class MBS_RigidBody_EulerP_PAI_CqLi_q : public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_CqLi_q(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_CqLi_q() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_CqLi_q"; }
  /// lambda_b from the body's inner rows of lambda; nothing when lambda is null.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};
