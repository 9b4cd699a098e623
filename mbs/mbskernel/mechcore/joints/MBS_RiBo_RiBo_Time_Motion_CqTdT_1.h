#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBody_CqT.h"

class MBS_Measure;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_Time_Motion;

/// C_q^T-dot of a time motion for body 1: time derivative of the measure row
/// d(m_q)/dt of that body, translations into the translational block, Euler
/// parameters into the rotational block; flexible rows stay zero.
class MBS_RiBo_RiBo_Time_Motion_CqTdT_1 : public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_Time_Motion_CqTdT_1(MBS_RiBo_RiBo_Time_Motion* motion);
  ~MBS_RiBo_RiBo_Time_Motion_CqTdT_1() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Time_Motion_CqTdT_1"; }
  void update(double t, MBS_ModelPhysicalDofVector* q, MBS_ModelPhysicalDofVector* qd,
              MBS_ModelPhysicalDofVector* qdd) override;

  MBS_RiBo_RiBo_Time_Motion* motion;
  unsigned bodyIndex;
  unsigned otherBodyIndex;
  /// 1 x 7: translations, Euler parameters
  MBM_GeneralDenseMatrix row;
  /// the motion's measure, not owned
  MBS_Measure* measure;
};
