#pragma once

#include <string>
#include <vector>

#include "MBS_Force.h"

class IO_DataModelBlock;
class MBS_Body;
class MBS_BodyCommons;
class MBS_Model;
class MBS_SingleBodyForce_Qe_X;

/// Base of the forces between one body and the ground. The first "BodyIDs" entry is the body;
/// it must be a rigid body ("MBS_RigidBody_EulerP_PAI"), except for the sub-names
/// "FlexBodyJointForce" and "ModalForceSubroutine", which take any body. The second entry is
/// left to the derived force.
class MBS_SingleBodyForce : public MBS_Force {
 public:
  MBS_SingleBodyForce(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleBodyForce"; }
  ~MBS_SingleBodyForce() override;

  bool isSingleBodyForce() const override { return true; }

  /// first "BodyIDs" entry; null when not found
  MBS_Body* body;
  /// model index of body; 0 until the body passed the checks
  unsigned bodyIndex;
  /// shared state of body; null until the body passed the checks
  MBS_BodyCommons* bodyCommons;
  /// typed list of the dQ/dq pieces for forces that keep one; the same pointers are also in
  /// Qe_qPieces (not owned here)
  std::vector<MBS_SingleBodyForce_Qe_X*> ownQe_qPieces;
  /// the same for the dQ/dqd pieces
  std::vector<MBS_SingleBodyForce_Qe_X*> ownQe_qdPieces;
};
