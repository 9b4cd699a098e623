#pragma once

#include <string>

#include "MBS_RiBoRiBoTorqueVector_Qe_X.h"

/// d(Q of body 1)/d(velocities of the column body) of the two-body expression torque
/// (kind 109); sign +1.
class MBS_RiBoRiBoTorqueVector_Qe_qd_1x : public MBS_RiBoRiBoTorqueVector_Qe_X {
 public:
  /// Row body: body 1 of the torque; columns: columnBody.
  MBS_RiBoRiBoTorqueVector_Qe_qd_1x(MBS_Body* body1, MBS_Body* columnBody,
                                    MBS_RiBoRiBoTorqueVector* torque);
  std::string getClassName() const override { return "MBS_RiBoRiBoTorqueVector_Qe_qd_1x"; }
};
