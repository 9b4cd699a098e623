/*
 * Position-level piece of the body-fixed plug-in force, which passes false to the shared base.
 */
#include "MBS_SingleRiBo_ExtSub_BodyFixed_Qe_q.h"

#include "MBS_SingleRiBo_ExtSub_BodyFixed.h"

MBS_SingleRiBo_ExtSub_BodyFixed_Qe_q::MBS_SingleRiBo_ExtSub_BodyFixed_Qe_q(
    MBS_Body* columnBody, MBS_SingleRiBo_ExtSub_BodyFixed* force)
    : MBS_Single_RiBo_ExtSubForceObject_Qe_X(columnBody, force, false) {}
