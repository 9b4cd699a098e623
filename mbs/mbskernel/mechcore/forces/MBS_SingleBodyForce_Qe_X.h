#pragma once

#include <string>

#include "MBS_GeneralSingleBodyMatrix.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_SingleBodyForce;

/// Base of the Jacobian pieces of single-body forces: rows are the generalized-force rows of
/// the force's body (its t, r, f counts), columns the coordinates of the piece's body, which
/// is the force's body or a body that a measure of the force depends on.
class MBS_SingleBodyForce_Qe_X : public MBS_GeneralSingleBodyMatrix {
 public:
  /// Rows sized by the force's body (by body when the force has none), columns by body.
  MBS_SingleBodyForce_Qe_X(MBS_Body* body, MBS_SingleBodyForce* force);
  std::string getClassName() const override { return "MBS_SingleBodyForce_Qe_X"; }
  ~MBS_SingleBodyForce_Qe_X() override;

  /// the column body of the piece, its model index and shared state
  MBS_Body* body;
  unsigned bodyIndex;
  MBS_BodyCommons* bodyCommons;
  /// the owning force; not owned
  MBS_SingleBodyForce* force;
};
