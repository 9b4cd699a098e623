/*
 * Sizes a Jacobian piece from the degrees of freedom of a row body and a column body, and keeps
 * both bodies with their commons and indices. Derived pieces fill the blocks by overriding
 * updateForColumnBody, which does nothing here.
 */
#include "MBS_BodyBodyForce_Qe_X.h"

#include "MBS_Body.h"

namespace {

// These helpers run in the base initializer, ahead of any check a constructor body could make, so
// a null body has to yield a count of zero here.
unsigned transOf(const MBS_Body* b) { return b != nullptr ? b->numTransDof : 0; }
unsigned rotOf(const MBS_Body* b) { return b != nullptr ? b->numRotDof : 0; }
unsigned flexOf(const MBS_Body* b) { return b != nullptr ? b->numFlexDof : 0; }

}  // namespace

MBS_BodyBodyForce_Qe_X::MBS_BodyBodyForce_Qe_X(MBS_Body* rowBody, MBS_Body* columnBody,
                                               MBS_Force* force)
    : MBS_GeneralBodyBodyMatrix(transOf(rowBody), rotOf(rowBody), flexOf(rowBody),
                                transOf(columnBody), rotOf(columnBody), flexOf(columnBody)),
      force(force),
      rowBody(rowBody),
      rowBodyIndex(rowBody != nullptr ? rowBody->bodyIndex : 0),
      rowBodyCommons(rowBody != nullptr ? rowBody->commons : nullptr),
      columnBody(columnBody),
      columnBodyIndex(columnBody != nullptr ? columnBody->bodyIndex : 0),
      columnBodyCommons(columnBody != nullptr ? columnBody->commons : nullptr) {}

MBS_BodyBodyForce_Qe_X::~MBS_BodyBodyForce_Qe_X() = default;

void MBS_BodyBodyForce_Qe_X::updateForColumnBody(double, MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelPhysicalDofVector*,
                                                 MBS_ModelConstraintDofVector*, unsigned) {}
