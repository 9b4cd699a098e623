/*
 * Selects the velocity level by passing true to the base piece, which computes the blocks.
 */
#include "MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd.h"

#include "MBS_SingleRiBo_ExtSub_SpaceFixed.h"

MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd::MBS_SingleRiBo_ExtSub_SpaceFixed_Qe_qd(
    MBS_Body* columnBody, MBS_SingleRiBo_ExtSub_SpaceFixed* force)
    : MBS_Single_RiBo_ExtSubForceObject_Qe_X(columnBody, force, true) {}
