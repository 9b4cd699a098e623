#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

/// d(M_RR(e) edd)/de at fixed edd (kind 102), (R,R) only:
/// (R,R) = -(J B)^T Bdd + 2 S(J B edd), Bdd = 2 Gbar(edd). A body of mass 0 has no blocks.
class MBS_RigidBody_EulerP_PAI_MQdd_q : private MBM_GeneralBlockRoom<1, 16>,
                                        public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_MQdd_q(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_MQdd_q() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_MQdd_q"; }
  /// edd from qdd; J B from the commons of the same state.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};
