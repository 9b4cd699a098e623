/*
 * Fixes the shared torque Jacobian to body 1's rows by coordinates: s = +1, axis and lever terms
 * included.
 */
#include "MBS_RiBoRiBoTorqueVector_Qe_q_1x.h"

MBS_RiBoRiBoTorqueVector_Qe_q_1x::MBS_RiBoRiBoTorqueVector_Qe_q_1x(MBS_Body* body1,
                                                                   MBS_Body* columnBody,
                                                                   MBS_RiBoRiBoTorqueVector* torque)
    : MBS_RiBoRiBoTorqueVector_Qe_X(body1, columnBody, torque, true, false) {}
