#pragma once

#include <string>

#include "MBS_RigidBody_EulerP_PAI_Matrix.h"

/// Mass matrix M (kind 101): (T,T) = m I3 (diagonal storage, written once), (R,R) = B^T J B
/// (symmetric storage); no coupling blocks. A body of mass 0 has no blocks. The blocks keep
/// their values in the body's commons block.
class MBS_RigidBody_EulerP_PAI_MassMatrix : public MBS_RigidBody_EulerP_PAI_Matrix {
 public:
  explicit MBS_RigidBody_EulerP_PAI_MassMatrix(MBS_Body* body);
  ~MBS_RigidBody_EulerP_PAI_MassMatrix() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_MassMatrix"; }
  /// (R,R) = B^T (J B) from the commons of the same state; no argument is read. The rigid
  /// commons' update forms the same values where the constructor placed them.
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd, MBS_ModelConstraintDofVector* lambda) override;

 private:
  // B and JB of the commons (null: no update)
  const double* B = nullptr;
  const double* JB = nullptr;
};
