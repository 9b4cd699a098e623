#pragma once

#include <string>

#include "MBS_Single_RiBo_ExtSubForceObject.h"

/// The single-body user-subroutine force with F and T in global axes:
///   Q = (F, 2 G^T T + D(e, u)^T F).
class MBS_SingleRiBo_ExtSub_SpaceFixed : public MBS_Single_RiBo_ExtSubForceObject {
 public:
  MBS_SingleRiBo_ExtSub_SpaceFixed(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBo_ExtSub_SpaceFixed"; }
  ~MBS_SingleRiBo_ExtSub_SpaceFixed() override;

  /// Calls the plug-in with the measure values and adds Q to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
};
