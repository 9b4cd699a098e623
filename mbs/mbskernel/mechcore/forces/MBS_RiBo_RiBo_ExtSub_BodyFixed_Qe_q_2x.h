#pragma once

#include <string>

#include "MBS_RiBo_RiBo_ExtSubForceObject_Qe_X.h"

class MBS_RiBo_RiBo_ExtSub_BodyFixed;

/// dQ_2/dx_c of MBS_RiBo_RiBo_ExtSub_BodyFixed: the rows of body 2 by the coordinates (kind 108) of
/// a column body c.
class MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x : public MBS_RiBo_RiBo_ExtSubForceObject_Qe_X {
 public:
  MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x(MBS_Body* rowBody, MBS_Body* columnBody,
                                         MBS_RiBo_RiBo_ExtSub_BodyFixed* force);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x"; }
};
