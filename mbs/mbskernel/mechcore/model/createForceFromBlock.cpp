#include "createForceFromBlock.h"

#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_FleBo_JointForce.h"
#include "MBS_Force.h"
#include "MBS_FunctionExpression.h"
#include "MBS_GravityForce.h"
#include "MBS_InternalModel.h"
#include "MBS_RiBoRiBoForceVector.h"
#include "MBS_RiBoRiBoTorqueVector.h"
#include "MBS_RiBo_RiBo_Contact.h"
#include "MBS_RiBo_RiBo_ExtSub_BodyFixed.h"
#include "MBS_RiBo_RiBo_ExtSub_SpaceFixed.h"
#include "MBS_SingleRiBoForceVector.h"
#include "MBS_SingleRiBoTireForce.h"
#include "MBS_SingleRiBoTorqueVector.h"
#include "MBS_SingleRiBo_ExtSub_BodyFixed.h"
#include "MBS_SingleRiBo_ExtSub_SpaceFixed.h"

namespace {

bool isAcceptedSubType(const std::string& subName) {
  return subName == "GenericForce" || subName == "GenericTorque" || subName == "Gravity" ||
         subName == "ExternalSubroutine" || subName == "FlexBodyJointForce" ||
         subName == "TireForce" || subName == "RigidContact" || subName == "ModalForceSubroutine";
}

// "GenericForce" (torque false) and "GenericTorque" (torque true): the expression check, then
// the identifier tests; null after a message.
MBS_Force* makeExpressionElement(MBS_InternalModel* model, IO_DataModelBlock* block, bool torque) {
  std::vector<std::string> ids;
  std::string text;
  block->getValue("BodyIDs", &ids);
  block->getValue(torque ? "TorqueExpression" : "ForceExpression", &text);
  if (block->isErrorOccured() || ids.size() != 2) {
    model->appendErrorString(block->getErrorString() + "\n");
    return nullptr;
  }

  // the element builds its own expression; this one only checks the text
  MBS_FunctionExpression check(model, text);
  if (check.isErrorOccured()) {
    const std::string after = torque
                                  ? "ERROR: Please check the expression after <TorqueExpression>\n"
                                  : "Please check the expression after <ForceExpression>\n";
    model->appendErrorString(block->getErrorString() + after + check.getErrorString() + "\n");
    return nullptr;
  }

  if (ids[0] == "0") {
    const std::string message =
        torque ? "ERROR: Check BodyIDs, either Body-Ground or Body-Body Torque is valid\n"
               : "ERROR: Check BodyIDs, either Body-Ground or Body-Body Force is valid\n";
    model->appendErrorString(block->getErrorString() + message);
    return nullptr;
  }
  if (ids[1] == "0") {
    if (torque) return new MBS_SingleRiBoTorqueVector(block, model);
    return new MBS_SingleRiBoForceVector(block, model);
  }
  if (torque) return new MBS_RiBoRiBoTorqueVector(block, model);
  return new MBS_RiBoRiBoForceVector(block, model);
}

// "ExternalSubroutine": the checks of the block, then the element of the direction type, a
// single-body one when the second body is the ground; null after a message.
MBS_Force* makeExternalSubroutine(MBS_InternalModel* model, IO_DataModelBlock* block) {
  std::vector<std::string> ids;
  std::string directionType;
  block->getValue("BodyIDs", &ids);
  block->getValue("ForceDirectionType", &directionType);
  if (block->isErrorOccured() || ids.size() != 2) {
    model->appendErrorString(block->getErrorString() + "\n");
    return nullptr;
  }
  if (directionType != "BodyFixed" && directionType != "SpaceFixed") {
    model->appendErrorString(block->getErrorString() + "ERROR: ForceDirectionType <" +
                             directionType + "> not valid!\n");
    return nullptr;
  }
  if (ids[0] == "0") {
    model->appendErrorString(
        block->getErrorString() +
        "ERROR: Check BodyIDs, either Body-Ground or Body-Body Force is valid\n");
    return nullptr;
  }
  const bool ground = ids[1] == "0";
  if (directionType == "BodyFixed") {
    if (ground) return new MBS_SingleRiBo_ExtSub_BodyFixed(block, model);
    return new MBS_RiBo_RiBo_ExtSub_BodyFixed(block, model);
  }
  if (ground) return new MBS_SingleRiBo_ExtSub_SpaceFixed(block, model);
  return new MBS_RiBo_RiBo_ExtSub_SpaceFixed(block, model);
}

// "BodyIDs" of the block into ids; false after the block's report when it is bad.
bool readBodyIDs(MBS_InternalModel* model, IO_DataModelBlock* block,
                 std::vector<std::string>* ids) {
  block->getValue("BodyIDs", ids);
  if (block->isErrorOccured() || ids->size() != 2) {
    model->appendErrorString(block->getErrorString() + "\n");
    return false;
  }
  return true;
}

// "TireForce": the tyre element when the second body is the ground; null after a message.
MBS_Force* makeTireForce(MBS_InternalModel* model, IO_DataModelBlock* block) {
  std::vector<std::string> ids;
  if (!readBodyIDs(model, block, &ids)) return nullptr;
  if (ids[1] != "0") {
    model->appendErrorString(block->getErrorString() +
                             "ERROR: TireForce can only act between body and ground. BodyIDs <" +
                             ids[0] + "," + ids[1] + "> not valid!\n");
    return nullptr;
  }
  return new MBS_SingleRiBoTireForce(block, model);
}

// "FlexBodyJointForce": the lap-joint element when the second body is the ground; null after a
// message.
MBS_Force* makeFlexBodyJointForce(MBS_InternalModel* model, IO_DataModelBlock* block) {
  std::vector<std::string> ids;
  if (!readBodyIDs(model, block, &ids)) return nullptr;
  if (ids[1] != "0") {
    model->appendErrorString(
        block->getErrorString() +
        "ERROR: FlexBodyJointForce can only act on one flexible body. BodyIDs <" + ids[0] + "," +
        ids[1] + "> not valid!\n");
    return nullptr;
  }
  return new MBS_FleBo_JointForce(block, model);
}

// The force of one block, or null after its problems were reported to the model.
MBS_Force* createElement(MBS_InternalModel* model, IO_DataModelBlock* block) {
  const std::string& kind = block->subName;
  if (!isAcceptedSubType(kind)) {
    model->appendErrorString(block->getErrorString() + "ERROR: Type of force: " + kind +
                             " not valid!\n");
    return nullptr;
  }

  MBS_Force* force = nullptr;
  if (kind == "GenericForce") {
    force = makeExpressionElement(model, block, false);
  } else if (kind == "GenericTorque") {
    force = makeExpressionElement(model, block, true);
  } else if (kind == "ExternalSubroutine") {
    force = makeExternalSubroutine(model, block);
  } else if (kind == "TireForce") {
    force = makeTireForce(model, block);
  } else if (kind == "FlexBodyJointForce") {
    force = makeFlexBodyJointForce(model, block);
  } else if (kind == "RigidContact") {
    // any identifier check is the element's
    std::vector<std::string> ids;
    if (readBodyIDs(model, block, &ids)) force = new MBS_RiBo_RiBo_Contact(block, model);
  } else if (kind == "Gravity") {
    force = new MBS_GravityForce(block, model);
  }
  // "ModalForceSubroutine" builds nothing and reports nothing
  if (force == nullptr) return nullptr;

  // an element with error text has reported it already
  if (force->isErrorOccured()) {
    delete force;
    return nullptr;
  }
  return force;
}

}  // namespace

void createForceFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block) {
  if (model == nullptr || block == nullptr) return;
  const std::size_t reported = model->getErrorString().size();
  MBS_Force* force = createElement(model, block);
  if (force != nullptr) {
    model->forces.push_back(force);
    return;
  }
  // a refused force is missing from the model: its text may lack "ERROR", which alone keeps
  // the model from being run
  if (model->getErrorString().size() > reported &&
      model->getErrorString().find("ERROR", reported) == std::string::npos)
    model->appendErrorString(block->getErrorString() +
                             "ERROR: The force of this block is not created!\n");
}
