#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

/// dQv/ded (kind 104), (R,R) only: (R,R) = -B^T (Omega J - [J omega]x) B.
/// A body of mass 0 has no blocks.
class MBS_RigidBody_EulerP_PAI_Qvv_qd : private MBM_GeneralBlockRoom<1, 16>,
                                        public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_Qvv_qd(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_Qvv_qd() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_Qvv_qd"; }
  /// B, B^T, B^T Omega J and J omega from the commons of the same state.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};
