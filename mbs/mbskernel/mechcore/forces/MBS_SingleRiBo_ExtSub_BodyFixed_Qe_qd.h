#pragma once

#include <string>

#include "MBS_Single_RiBo_ExtSubForceObject_Qe_X.h"

class MBS_SingleRiBo_ExtSub_BodyFixed;

/// dQ/dx_c of MBS_SingleRiBo_ExtSub_BodyFixed by the velocities (kind 109) of a column body c.
class MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd : public MBS_Single_RiBo_ExtSubForceObject_Qe_X {
 public:
  MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd(MBS_Body* columnBody,
                                        MBS_SingleRiBo_ExtSub_BodyFixed* force);
  std::string getClassName() const override { return "MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd"; }
};
