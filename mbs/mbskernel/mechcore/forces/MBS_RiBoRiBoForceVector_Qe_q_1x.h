#pragma once

#include <string>

#include "MBS_RiBoRiBoForceVector_Qe_X.h"

/// d(Q of body 1)/d(coordinates of the column body) of the two-body expression force
/// (kind 108); sign +1.
class MBS_RiBoRiBoForceVector_Qe_q_1x : public MBS_RiBoRiBoForceVector_Qe_X {
 public:
  /// Row body: body 1 of the force; columns: columnBody.
  MBS_RiBoRiBoForceVector_Qe_q_1x(MBS_Body* body1, MBS_Body* columnBody,
                                  MBS_RiBoRiBoForceVector* force);
  std::string getClassName() const override { return "MBS_RiBoRiBoForceVector_Qe_q_1x"; }
};
