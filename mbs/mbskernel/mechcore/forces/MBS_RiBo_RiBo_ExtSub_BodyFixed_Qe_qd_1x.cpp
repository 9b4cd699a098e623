/*
 * Selects body 1's rows on velocity level (true, true), which leaves only the terms through the
 * measures.
 */
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x.h"

#include "MBS_RiBo_RiBo_ExtSub_BodyFixed.h"

MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x::MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_qd_1x(
    MBS_Body* rowBody, MBS_Body* columnBody, MBS_RiBo_RiBo_ExtSub_BodyFixed* force)
    : MBS_RiBo_RiBo_ExtSubForceObject_Qe_X(rowBody, columnBody, force, true, true) {}
