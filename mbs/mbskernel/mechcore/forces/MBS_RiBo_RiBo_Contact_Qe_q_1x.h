/*
 * Declares the contact Jacobian piece for body 1's rows, differentiated by the coordinates of the
 * column body.
 */
#pragma once

#include <string>

#include "MBS_RiBo_RiBo_Contact_Qe_X.h"

class MBS_RiBo_RiBo_Contact_Qe_q_1x : public MBS_RiBo_RiBo_Contact_Qe_X {
 public:
  MBS_RiBo_RiBo_Contact_Qe_q_1x(MBS_Body* rowBody, MBS_Body* columnBody,
                                MBS_RiBo_RiBo_Contact* contact);
  std::string getClassName() const override { return "MBS_RiBo_RiBo_Contact_Qe_q_1x"; }
};
