/*
 * Selects the rows of body 2 and the coordinate level by passing false, false to the base.
 */
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x.h"

#include "MBS_RiBo_RiBo_ExtSub_BodyFixed.h"

MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x::MBS_RiBo_RiBo_ExtSub_BodyFixed_Qe_q_2x(
    MBS_Body* rowBody, MBS_Body* columnBody, MBS_RiBo_RiBo_ExtSub_BodyFixed* force)
    : MBS_RiBo_RiBo_ExtSubForceObject_Qe_X(rowBody, columnBody, force, false, false) {}
