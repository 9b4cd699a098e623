/*
 * Selects the rows of body 2 and the derivative by velocities through the two flags of the base
 * constructor.
 */
#include "MBS_RiBoRiBoForceVector_Qe_qd_2x.h"

MBS_RiBoRiBoForceVector_Qe_qd_2x::MBS_RiBoRiBoForceVector_Qe_qd_2x(MBS_Body* body2,
                                                                   MBS_Body* columnBody,
                                                                   MBS_RiBoRiBoForceVector* force)
    : MBS_RiBoRiBoForceVector_Qe_X(body2, columnBody, force, false, true) {}
