/*
 * Builds a contact Jacobian piece by handing the two bodies and the contact to the shared base
 * with the flags false, true, false.
 */
#include "MBS_RiBo_RiBo_Contact_Qe_qd_2x.h"

#include "MBS_RiBo_RiBo_Contact.h"

MBS_RiBo_RiBo_Contact_Qe_qd_2x::MBS_RiBo_RiBo_Contact_Qe_qd_2x(MBS_Body* rowBody,
                                                               MBS_Body* columnBody,
                                                               MBS_RiBo_RiBo_Contact* contact)
    : MBS_RiBo_RiBo_Contact_Qe_X(rowBody, columnBody, contact, false, true, false) {}
