#pragma once

#include <string>

#include "MBS_Force.h"

class IO_DataModelBlock;
class MBS_Body;
class MBS_BodyCommons;
class MBS_Model;

/// Base of the forces between two rigid bodies. "BodyIDs" names body 1 and body 2; both must
/// be rigid bodies ("MBS_RigidBody_EulerP_PAI"). The lookup stops at the first failure and
/// leaves the pointers of the bodies not found null.
class MBS_BodyBodyForce : public MBS_Force {
 public:
  MBS_BodyBodyForce(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_BodyBodyForce"; }
  ~MBS_BodyBodyForce() override;

  /// first "BodyIDs" entry; null until it passed the checks
  MBS_Body* body1;
  MBS_BodyCommons* body1Commons;
  /// model index of body1, its block row in the global matrix; 0 until set
  unsigned body1Index;
  /// second "BodyIDs" entry
  MBS_Body* body2;
  MBS_BodyCommons* body2Commons;
  unsigned body2Index;
};
