/*
 * Fixes the shared torque Jacobian to body 2's rows by coordinates: s = -1, axis and lever terms
 * included.
 */
#include "MBS_RiBoRiBoTorqueVector_Qe_q_2x.h"

MBS_RiBoRiBoTorqueVector_Qe_q_2x::MBS_RiBoRiBoTorqueVector_Qe_q_2x(MBS_Body* body2,
                                                                   MBS_Body* columnBody,
                                                                   MBS_RiBoRiBoTorqueVector* torque)
    : MBS_RiBoRiBoTorqueVector_Qe_X(body2, columnBody, torque, false, false) {}
