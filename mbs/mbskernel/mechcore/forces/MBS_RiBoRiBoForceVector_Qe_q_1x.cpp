/*
 * Selects the rows of body 1 and the derivative by coordinates through the two flags of the base
 * constructor.
 */
#include "MBS_RiBoRiBoForceVector_Qe_q_1x.h"

MBS_RiBoRiBoForceVector_Qe_q_1x::MBS_RiBoRiBoForceVector_Qe_q_1x(MBS_Body* body1,
                                                                 MBS_Body* columnBody,
                                                                 MBS_RiBoRiBoForceVector* force)
    : MBS_RiBoRiBoForceVector_Qe_X(body1, columnBody, force, true, false) {}
