#pragma once

#include <string>

#include "MBS_RiBo_RiBo_ExtSubForceObject_Qe_X.h"

class MBS_RiBo_RiBo_ExtSub_SpaceFixed;

/// dQ_1/dx_c of MBS_RiBo_RiBo_ExtSub_SpaceFixed: the rows of body 1 by the coordinates (kind 108)
/// of a column body c.
class MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_1x : public MBS_RiBo_RiBo_ExtSubForceObject_Qe_X {
 public:
  MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_1x(MBS_Body* rowBody, MBS_Body* columnBody,
                                          MBS_RiBo_RiBo_ExtSub_SpaceFixed* force);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_q_1x"; }
};
