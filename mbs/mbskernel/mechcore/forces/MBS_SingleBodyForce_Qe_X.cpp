/*
 * Sizes a Jacobian piece of a single-body force, with rows from the force's body and columns from
 * the piece's own body.
 */
#include "MBS_SingleBodyForce_Qe_X.h"

#include "MBS_Body.h"
#include "MBS_SingleBodyForce.h"

namespace {

// rows: the force's body, or body when the force has none
const MBS_Body* rowBodyOf(const MBS_Body* body, const MBS_SingleBodyForce* force) {
  return force != nullptr && force->body != nullptr ? force->body : body;
}

// A null body counts as zero, giving empty rows or columns.
unsigned transOf(const MBS_Body* b) { return b != nullptr ? b->numTransDof : 0; }
unsigned rotOf(const MBS_Body* b) { return b != nullptr ? b->numRotDof : 0; }
unsigned flexOf(const MBS_Body* b) { return b != nullptr ? b->numFlexDof : 0; }

}  // namespace

// The base needs the sizes before the members body and force are set, so the helpers work on the
// constructor's arguments.
MBS_SingleBodyForce_Qe_X::MBS_SingleBodyForce_Qe_X(MBS_Body* body, MBS_SingleBodyForce* force)
    : MBS_GeneralSingleBodyMatrix(transOf(rowBodyOf(body, force)), rotOf(rowBodyOf(body, force)),
                                  flexOf(rowBodyOf(body, force)), transOf(body), rotOf(body),
                                  flexOf(body)),
      body(body),
      bodyIndex(body != nullptr ? body->bodyIndex : 0),
      bodyCommons(body != nullptr ? body->commons : nullptr),
      force(force) {}

MBS_SingleBodyForce_Qe_X::~MBS_SingleBodyForce_Qe_X() = default;
