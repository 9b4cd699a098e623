#pragma once

#include <cstddef>
#include <string>

#include "MBS_GeneralSingleBodyMatrix.h"

class MBS_Body;
class MBS_RigidBody_EulerP_PAI_Commons;
class MBS_RigidBody_EulerP_PAI_Parameter;

/// Base of the rigid body's diagonal pieces: 3 translational and 4 rotational rows and
/// columns, zero-filled general blocks (T,T) 3x3, (T,R) 3x4, (R,T) 4x3 and (R,R) 4x4 of
/// generalBlocks that the derived piece keeps, deletes or replaces. Notation: e the body's Euler
/// parameters, B = 2 Gbar(e), omega = B ed, J = diag(J1, J2, J3).
class MBS_RigidBody_EulerP_PAI_Matrix : public MBS_GeneralSingleBodyMatrix {
 public:
  /// Takes the body's index, commons and parameter; the commons and the parameter must exist.
  /// The blocks are made in room (roomBytes) when they fit there.
  explicit MBS_RigidBody_EulerP_PAI_Matrix(MBS_Body* body, unsigned generalBlocks = allBlocks,
                                           void* room = nullptr, std::size_t roomBytes = 0);
  ~MBS_RigidBody_EulerP_PAI_Matrix() override;
  std::string getClassName() const override { return "MBS_RigidBody_EulerP_PAI_Matrix"; }

  unsigned bodyIndex;
  MBS_Body* body;
  MBS_RigidBody_EulerP_PAI_Commons* commons;
  MBS_RigidBody_EulerP_PAI_Parameter* parameter;
  /// the body's mass is exactly 0.0 (pieces that honour it hold no blocks and skip update)
  bool isZeroMass;
};
