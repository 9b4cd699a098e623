#include "MBS_BodyBodyForce.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_InternalModel.h"

namespace {

MBS_Body* findBody(MBS_Model* owner, const std::string& id) {
  if (owner == nullptr || owner->getClassName() != "MBS_InternalModel") return nullptr;
  return static_cast<MBS_InternalModel*>(owner)->getBodyByID(id);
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
  if (block->isErrorOccured() || ids.size() != 2) {
    appendErrorString(block->getErrorString());
    return;
  }

  MBS_Body* found = findBody(owner, ids[0]);
  if (found == nullptr) {
    appendErrorString(block->getErrorString() + "Body1 not found using bodyID: " + ids[0] + "!\n");
    return;
  }
  if (found->getClassName() != "MBS_RigidBody_EulerP_PAI") {
    appendErrorString(block->getErrorString() + "Supplied body using bodyID: " + ids[0] +
                      " is not of type MBS_RigidBody_EulerP_PAI!\n");
    return;
  }
  body1 = found;
  body1Commons = found->commons;
  body1Index = found->bodyIndex;

  found = findBody(owner, ids[1]);
  if (found == nullptr) {
    appendErrorString(block->getErrorString() + "Body2 not found using bodyID: " + ids[1] + "!\n");
    return;
  }
  if (found->getClassName() != "MBS_RigidBody_EulerP_PAI") {
    appendErrorString(block->getErrorString() + "Supplied body using bodyID: " + ids[1] +
                      " is not of type MBS_RigidBody_EulerP_PAI!\n");
    return;
  }
  body2 = found;
  body2Commons = found->commons;
  body2Index = found->bodyIndex;
}

MBS_BodyBodyForce::~MBS_BodyBodyForce() = default;
