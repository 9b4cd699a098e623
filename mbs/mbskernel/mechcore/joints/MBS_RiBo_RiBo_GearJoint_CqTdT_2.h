#pragma once

#include <string>

#include "MBM_DenseStandAloneVector.h"
#include "MBS_BodyBody_CqT.h"
#include "MBS_GearAngle.h"

class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_GearJoint;

/// Time derivative of C_q^T of a gear for body 2: r = -m2 (d2a2/de2) ed, the
/// body's Euler parameters by one column; no translational block. Reads q and
/// qd.
class MBS_RiBo_RiBo_GearJoint_CqTdT_2 : public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_GearJoint_CqTdT_2(MBS_RiBo_RiBo_GearJoint* gear);
  ~MBS_RiBo_RiBo_GearJoint_CqTdT_2() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_GearJoint_CqTdT_2"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_GearJoint* gear;
  unsigned bodyIndex;
  unsigned otherBodyIndex;
  /// copy of the gear's angle function of the body
  MBS_GearAngle angleFunction;
  /// Euler parameters of the relative rotation (4)
  MBM_DenseStandAloneVector extractedParameters;
};
