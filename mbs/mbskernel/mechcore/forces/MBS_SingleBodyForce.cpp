/*
 * Resolves the body that a single-body force acts on, and records any failure as error text.
 */
#include "MBS_SingleBodyForce.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"

MBS_SingleBodyForce::MBS_SingleBodyForce(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Force(block, owner), body(nullptr), bodyIndex(0), bodyCommons(nullptr) {
  if (block == nullptr) return;
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  if (block->isErrorOccured() || ids.empty()) {
    appendErrorString(block->getErrorString());
    return;
  }

  // Bodies are looked up only in an MBS_InternalModel; with another owner or none, body stays null
  // and the error below follows.
  if (owner != nullptr && owner->getClassName() == "MBS_InternalModel")
    body = static_cast<MBS_InternalModel*>(owner)->getBodyByID(ids[0]);
  if (body == nullptr) {
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("Body not found using bodyID: ", ids[0]));
    return;
  }
  // A body of the wrong type stays set in body while bodyIndex and bodyCommons keep 0 and null, so
  // a non-null body does not prove success.
  if (body->getClassName() == "MBS_RigidBody_EulerP_PAI" ||
      block->subName == "FlexBodyJointForce" || block->subName == "ModalForceSubroutine") {
    bodyIndex = body->bodyIndex;
    bodyCommons = body->commons;
  } else {
    appendErrorString(block->getErrorString() + "Supplied body using bodyID: " + ids[0] +
                      " is not of type MBS_RigidBody_EulerP_PAI!\n");
  }
}

MBS_SingleBodyForce::~MBS_SingleBodyForce() = default;
