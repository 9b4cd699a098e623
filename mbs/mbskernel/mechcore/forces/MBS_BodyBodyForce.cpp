/*
 * Resolves the two entries of "BodyIDs" to rigid bodies of the internal model and keeps their
 * pointers, commons and model indices for derived forces. The constructor reports a failure only
 * through the error string, so a derived constructor has to check the body pointers or the error
 * state before it uses them.
 */
#include "MBS_BodyBodyForce.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"

namespace {

// The rigid body of "BodyIDs" entry id; null, with notFound (or the type error) after the
// block's error report appended to force, when there is none.
MBS_Body* findRigidBody(MBS_BodyBodyForce* force, IO_DataModelBlock* block, MBS_Model* owner,
                        const std::string& id, const std::string& notFound) {
  MBS_Body* found = nullptr;
  // The cast is unchecked, so the class name has to match exactly; with another owner the body
  // counts as not found.
  if (owner != nullptr && owner->getClassName() == "MBS_InternalModel")
    found = static_cast<MBS_InternalModel*>(owner)->getBodyByID(id);
  if (found == nullptr) {
    force->appendErrorString(block->getErrorString() + force->bodyNotFoundText(notFound, id));
    return nullptr;
  }
  if (found->getClassName() != "MBS_RigidBody_EulerP_PAI") {
    force->appendErrorString(block->getErrorString() + "Supplied body using bodyID: " + id +
                             " is not of type MBS_RigidBody_EulerP_PAI!\n");
    return nullptr;
  }
  return found;
}

}  // namespace

MBS_BodyBodyForce::MBS_BodyBodyForce(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Force(block, owner),
      body1(nullptr),
      body1Commons(nullptr),
      body1Index(0),
      body2(nullptr),
      body2Commons(nullptr),
      body2Index(0) {
  if (block == nullptr) return;
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  // One or three IDs also end here, and both bodies stay null.
  if (block->isErrorOccured() || ids.size() != 2) {
    appendErrorString(block->getErrorString());
    return;
  }

  MBS_Body* found = findRigidBody(this, block, owner, ids[0], "Body1 not found using bodyID: ");
  if (found == nullptr) return;
  body1 = found;
  body1Commons = found->commons;
  // Index 0 is also a valid body index, so only the pointer tells whether the body was found.
  body1Index = found->bodyIndex;

  found = findRigidBody(this, block, owner, ids[1], "Body2 not found using bodyID: ");
  if (found == nullptr) return;
  body2 = found;
  body2Commons = found->commons;
  body2Index = found->bodyIndex;
}

MBS_BodyBodyForce::~MBS_BodyBodyForce() = default;
