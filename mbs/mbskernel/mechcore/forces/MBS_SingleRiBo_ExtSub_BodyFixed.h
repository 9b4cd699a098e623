#pragma once

#include <string>

#include "MBS_Single_RiBo_ExtSubForceObject.h"

/// The single-body user-subroutine force with F and T in body axes:
///   Q = (A F, 2 Gbar^T (T + ũ F)).
class MBS_SingleRiBo_ExtSub_BodyFixed : public MBS_Single_RiBo_ExtSubForceObject {
 public:
  MBS_SingleRiBo_ExtSub_BodyFixed(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_SingleRiBo_ExtSub_BodyFixed"; }
  ~MBS_SingleRiBo_ExtSub_BodyFixed() override;

  /// Calls the plug-in with the measure values and adds Q to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
};
