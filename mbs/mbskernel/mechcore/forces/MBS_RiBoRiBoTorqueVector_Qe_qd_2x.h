#pragma once

#include <string>

#include "MBS_RiBoRiBoTorqueVector_Qe_X.h"

/// d(Q of body 2)/d(velocities of the column body) of the two-body expression torque
/// (kind 109); sign -1.
class MBS_RiBoRiBoTorqueVector_Qe_qd_2x : public MBS_RiBoRiBoTorqueVector_Qe_X {
 public:
  /// Row body: body 2 of the torque; columns: columnBody.
  MBS_RiBoRiBoTorqueVector_Qe_qd_2x(MBS_Body* body2, MBS_Body* columnBody,
                                    MBS_RiBoRiBoTorqueVector* torque);
  std::string getClassName() const override { return "MBS_RiBoRiBoTorqueVector_Qe_qd_2x"; }
};
