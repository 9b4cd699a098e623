/*
 * Velocity-level tyre piece: the true passed to the base makes update differentiate by inputs 7 to
 * 13.
 */
#pragma once

#include <string>

#include "MBS_SingleRiBoTireForce_Qe_X.h"

class MBS_SingleRiBoTireForce_Qe_qd : public MBS_SingleRiBoTireForce_Qe_X {
 public:
  MBS_SingleRiBoTireForce_Qe_qd(MBS_Body* body, MBS_SingleRiBoTireForce* force)
      : MBS_SingleRiBoTireForce_Qe_X(body, force, true) {}
  std::string getClassName() const override { return "MBS_SingleRiBoTireForce_Qe_qd"; }
};
