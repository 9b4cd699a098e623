/*
 * Selects body 2's rows on velocity level (false, true), which leaves only the terms through the
 * measures.
 */
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x.h"

#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed.h"

MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x::MBS_RiBo_RiBo_ExtSub_SpaceFixed_Qe_qd_2x(
    MBS_Body* rowBody, MBS_Body* columnBody, MBS_RiBo_RiBo_ExtSub_SpaceFixed* force)
    : MBS_RiBo_RiBo_ExtSubForceObject_Qe_X(rowBody, columnBody, force, false, true) {}
