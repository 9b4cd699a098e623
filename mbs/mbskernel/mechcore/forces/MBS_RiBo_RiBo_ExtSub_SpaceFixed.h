#pragma once

#include <string>

#include "MBS_RiBo_RiBo_ExtSubForceObject.h"

/// The two-body user-subroutine force with F1, T1, F2, T2 in global axes:
///   Qr_i = F_i, Qe_i = 2 G_i^T T_i + D(p_i, u_i)^T F_i.
class MBS_RiBo_RiBo_ExtSub_SpaceFixed : public MBS_RiBo_RiBo_ExtSubForceObject {
 public:
  MBS_RiBo_RiBo_ExtSub_SpaceFixed(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSub_SpaceFixed"; }
  ~MBS_RiBo_RiBo_ExtSub_SpaceFixed() override;

  /// Calls the plug-in with the measure values and adds Q of both bodies to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
};
