#pragma once

#include <string>

#include "MBS_Single_RiBo_ExtSubForceObject_Qe_X.h"

class MBS_SingleRiBo_ExtSub_SpaceFixed;

/// dQ/dx_c of MBS_SingleRiBo_ExtSub_SpaceFixed by the velocities (kind 109) of a column body c.
class MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd : public MBS_Single_RiBo_ExtSubForceObject_Qe_X {
 public:
  MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd(MBS_Body* columnBody,
                                         MBS_SingleRiBo_ExtSub_SpaceFixed* force);
  std::string getClassName() const override { return "MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd"; }
};
