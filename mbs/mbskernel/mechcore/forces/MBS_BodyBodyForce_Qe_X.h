#pragma once

#include <string>

#include "MBS_GeneralBodyBodyMatrix.h"

class MBS_Body;
class MBS_BodyCommons;
class MBS_Force;
class MBS_ModelConstraintDofVector;
class MBS_ModelPhysicalDofVector;

/// Base of the Jacobian pieces of two-body forces: rows are the generalized-force rows of the
/// row body (its t, r, f counts), columns the coordinates of the column body.
class MBS_BodyBodyForce_Qe_X : public MBS_GeneralBodyBodyMatrix {
 public:
  MBS_BodyBodyForce_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody, MBS_Force* force);
  std::string getClassName() const override { return "MBS_BodyBodyForce_Qe_X"; }
  ~MBS_BodyBodyForce_Qe_X() override;

  /// Fills the blocks for the column body with model index columnIndex; nothing in the base.
  virtual void updateForColumnBody(double t, MBS_ModelPhysicalDofVector* q,
                                   MBS_ModelPhysicalDofVector* qd, MBS_ModelPhysicalDofVector* qdd,
                                   MBS_ModelConstraintDofVector* lambda, unsigned columnIndex);

  /// the owning force; not owned
  MBS_Force* force;
  MBS_Body* rowBody;
  unsigned rowBodyIndex;
  MBS_BodyCommons* rowBodyCommons;
  MBS_Body* columnBody;
  unsigned columnBodyIndex;
  MBS_BodyCommons* columnBodyCommons;
};
