#pragma once

#include <string>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

/// dQv/de at fixed ed (kind 103), Qv = -B^T (omega x J omega), (R,R) only, for any e:
/// (R,R) = B^T (Omega J - [J omega]x) Bd - 2 S(omega x J omega), Bd = 2 Gbar(ed).
/// A body of mass 0 has no blocks.
class MBS_RigidBody_EulerP_PAI_Qvv_q : private MBM_GeneralBlockRoom<1, 16>,
                                       public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_Qvv_q(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_Qvv_q() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_Qvv_q"; }
  /// ed from qd; B^T, B^T Omega J, omega and J omega from the commons of the same state.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;
};
