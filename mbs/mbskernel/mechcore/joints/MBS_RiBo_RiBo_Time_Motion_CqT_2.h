#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBS_BodyBody_CqT.h"

class MBS_Measure;
class MBS_ModelPhysicalDofVector;
class MBS_RiBo_RiBo_Time_Motion;

/// C_q^T of a time motion for body 2: the measure row
/// m_q of that body, translations into the translational block, Euler
/// parameters into the rotational block; flexible rows stay zero.
class MBS_RiBo_RiBo_Time_Motion_CqT_2 : public MBS_BodyBody_CqT {
 public:
  explicit MBS_RiBo_RiBo_Time_Motion_CqT_2(MBS_RiBo_RiBo_Time_Motion* motion);
  ~MBS_RiBo_RiBo_Time_Motion_CqT_2() override;
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Time_Motion_CqT_2"; }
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
