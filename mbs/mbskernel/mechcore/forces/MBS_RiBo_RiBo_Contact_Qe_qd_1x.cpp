/*
 * Builds a contact Jacobian piece by handing the two bodies and the contact to the shared base
 * with the flags true, true, false.
 */
#include "MBS_RiBo_RiBo_Contact_Qe_qd_1x.h"

#include "MBS_RiBo_RiBo_Contact.h"

MBS_RiBo_RiBo_Contact_Qe_qd_1x::MBS_RiBo_RiBo_Contact_Qe_qd_1x(MBS_Body* rowBody,
                                                               MBS_Body* columnBody,
                                                               MBS_RiBo_RiBo_Contact* contact)
    : MBS_RiBo_RiBo_Contact_Qe_X(rowBody, columnBody, contact, true, true, false) {}
