/*
 * Selects the velocity level by passing true to the base piece, which computes the blocks.
 */
#include "MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd.h"

#include "MBS_SingleRiBo_ExtSub_BodyFixed.h"

MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd::MBS_SingleRiBo_ExtSub_BodyFixed_Qe_qd(
    MBS_Body* columnBody, MBS_SingleRiBo_ExtSub_BodyFixed* force)
    : MBS_Single_RiBo_ExtSubForceObject_Qe_X(columnBody, force, true) {}
