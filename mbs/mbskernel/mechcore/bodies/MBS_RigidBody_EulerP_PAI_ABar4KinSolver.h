#pragma once

#include <string>
#include <vector>

#include "MBM_GeneralBlockStorage.h"
#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

class MBS_Actor;

/// The body's block of the kinematic solver's matrix (kind 111):
/// Abar = diag(a_t I3, a_r I4) + sum over active actors of D^T W D, D = [I3 | B_u],
/// B_u = d(A(e) u)/de for the actor's acting point u in body coordinates. a_t, a_r are
/// "ScaleA_t", "ScaleA_r" of the first actor of the body (1.0 without actors).
class MBS_RigidBody_EulerP_PAI_ABar4KinSolver : private MBM_GeneralBlockRoom<4, 49>,
                                                public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_ABar4KinSolver(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_ABar4KinSolver() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_ABar4KinSolver"; }
  /// r and e from q. Converts an actor's acting point into body coordinates on its first
  /// update and leaves B_u, W B_u and (W B_u)^T B_u in the actor.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

  /// the body's actor list (null without a body)
  std::vector<MBS_Actor*>* actors;
};
