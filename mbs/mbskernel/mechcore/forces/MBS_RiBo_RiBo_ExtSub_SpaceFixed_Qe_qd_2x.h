#pragma once

#include <string>

#include "MBS_RiBo_RiBo_ExtSubForceObject_Qe_X.h"

class MBS_RiBo_RiBo_ExtSub_SpaceFixed;

/// dQ_2/dx_c of MBS_RiBo_RiBo_ExtSub_SpaceFixed: the rows of body 2 by the velocities (kind 109) of
/// a column body c.
class MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x : public MBS_RiBo_RiBo_ExtSubForceObject_Qe_X {
 public:
  MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x(MBS_Body* rowBody, MBS_Body* columnBody,
                                           MBS_RiBo_RiBo_ExtSub_SpaceFixed* force);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x"; }
};
