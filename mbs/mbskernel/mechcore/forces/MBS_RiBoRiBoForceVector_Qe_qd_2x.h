#pragma once

#include <string>

#include "MBS_RiBoRiBoForceVector_Qe_X.h"

/// d(Q of body 2)/d(velocities of the column body) of the two-body expression force
/// (kind 109); sign -1.
class MBS_RiBoRiBoForceVector_Qe_qd_2x : public MBS_RiBoRiBoForceVector_Qe_X {
 public:
  /// Row body: body 2 of the force; columns: columnBody.
  MBS_RiBoRiBoForceVector_Qe_qd_2x(MBS_Body* body2, MBS_Body* columnBody,
                                   MBS_RiBoRiBoForceVector* force);
  std::string getClassName() const override { return "MBS_RiBoRiBoForceVector_Qe_qd_2x"; }
};
