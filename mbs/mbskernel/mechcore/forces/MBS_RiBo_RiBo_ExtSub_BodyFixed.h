#pragma once

#include <string>

#include "MBS_RiBo_RiBo_ExtSubForceObject.h"

/// The two-body user-subroutine force with F1, T1, F2, T2 in body-1 axes:
///   Qr1 = A1 F1, Qe1 = 2 Gbar1^T (T1 + ũ1 F1),
///   Qr2 = A1 F2, Qe2 = 2 G2^T A1 T2 + D(p2, u2)^T A1 F2.
class MBS_RiBo_RiBo_ExtSub_BodyFixed : public MBS_RiBo_RiBo_ExtSubForceObject {
 public:
  MBS_RiBo_RiBo_ExtSub_BodyFixed(IO_DataModelBlock* block, MBS_Model* owner);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSub_BodyFixed"; }
  ~MBS_RiBo_RiBo_ExtSub_BodyFixed() override;

  /// Calls the plug-in with the measure values and adds Q of both bodies to out.
  void addExternalForces(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
                         MBS_ModelPhysicalDofVector* qdd, MBS_ModelPhysicalDofVector* out) override;
};
