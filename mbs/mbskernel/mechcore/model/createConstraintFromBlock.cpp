#include "createConstraintFromBlock.h"

#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"
#include "MBS_ExtConstraint.h"
#include "MBS_InternalModel.h"
#include "MBS_RiBo_FleBo_FixJoint.h"
#include "MBS_RiBo_Ground_RotFix.h"
#include "MBS_RiBo_Ground_TransFix.h"
#include "MBS_RiBo_RiBo_GearJoint.h"
#include "MBS_RiBo_RiBo_RotFix.h"
#include "MBS_RiBo_RiBo_Time_Motion.h"
#include "MBS_RiBo_RiBo_TransFix.h"
#include "MBS_RiBo_Time_Motion.h"

namespace {

// Appends a finished element to the external-constraint list, or destroys it when its
// construction left error text (which has reached the model already); true when kept.
bool keepElement(MBS_InternalModel* model, MBS_ExtConstraint* element) {
  if (!element->errorString.empty()) {
    delete element;
    return false;
  }
  model->externalConstraints.push_back(element);
  return true;
}

// One lock per set flag, in the order dx, ax, dy, ay, dz, az, with consecutive indices; the
// locks after the first take its frame and bodies.
void createLocks(MBS_InternalModel* model, IO_DataModelBlock* block,
                 const std::vector<std::string>& ids) {
  static const char* const translationKeys[3] = {"dxFixed", "dyFixed", "dzFixed"};
  static const char* const rotationKeys[3] = {"axFixed", "ayFixed", "azFixed"};
  bool translationFixed[3] = {false, false, false};
  bool rotationFixed[3] = {false, false, false};
  for (unsigned i = 0; i < 3; ++i) {
    if (block->hasKey(translationKeys[i]))
      block->getValue(translationKeys[i], &translationFixed[i]);
    if (block->hasKey(rotationKeys[i])) block->getValue(rotationKeys[i], &rotationFixed[i]);
  }
  if (block->isErrorOccured()) {
    model->appendErrorString(block->getErrorString() + "\n");
    return;
  }
  if (ids[0] == "0") {
    model->appendErrorString(
        block->getErrorString() +
        "ERROR: Check BodyIDs, either Body-Ground or Body-Body Constraint is valid\n");
    return;
  }

  const bool toGround = ids[1] == "0";
  MBS_ExtConstraint* last = nullptr;
  for (unsigned i = 0; i < 3; ++i) {
    for (int kind = 0; kind < 2; ++kind) {
      if (!(kind == 0 ? translationFixed[i] : rotationFixed[i])) continue;
      const unsigned index = model->getNumOfExternalConstraints();
      MBS_ExtConstraint* element = nullptr;
      // the locks between two bodies are made on the model's places for their terms
      double* columns = nullptr;
      if (kind == 0 && toGround) {
        element = new MBS_RiBo_Ground_TransFix(block, model, index, i, last);
      } else if (kind == 0) {
        MBS_RiBo_RiBo_TransFix::ResidualTerms* terms = nullptr;
        model->takeLockPlaces(&terms, &columns);
        element = new MBS_RiBo_RiBo_TransFix(block, model, index, i, last, terms, columns);
      } else if (toGround) {
        element = new MBS_RiBo_Ground_RotFix(block, model, index, i, last);
      } else {
        MBS_RiBo_RiBo_RotFix::ResidualTerms* terms = nullptr;
        model->takeLockPlaces(&terms, &columns);
        element = new MBS_RiBo_RiBo_RotFix(block, model, index, i, last, terms, columns);
      }
      // a failed element ends the block; the locks made before it stay
      if (!keepElement(model, element)) {
        if (columns != nullptr) model->giveBackLockPlaces(kind == 0);
        return;
      }
      last = element;
    }
  }
  model->constraintStates.push_back(last);
}

// The elements of one block; every problem is reported to the model.
void createElements(MBS_InternalModel* model, IO_DataModelBlock* block) {
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  if (block->isErrorOccured() || ids.size() != 2) {
    model->appendErrorString(block->getErrorString() + "\n");
    return;
  }

  const std::string& type = block->subName;
  if (type == "Generic") {
    createLocks(model, block, ids);
    return;
  }
  if (type == "TimeMotion") {
    // the first identifier is left to the motion
    const unsigned index = model->getNumOfExternalConstraints();
    MBS_ExtConstraint* motion = nullptr;
    if (ids[1] == "0")
      motion = new MBS_RiBo_Time_Motion(block, model, index);
    else
      motion = new MBS_RiBo_RiBo_Time_Motion(block, model, index);
    if (keepElement(model, motion)) model->constraintStates.push_back(motion);
    return;
  }
  if (type == "Gear") {
    if (ids[1] == "0") {
      model->appendErrorString(
          block->getErrorString() +
          "ERROR: Gear-Constraint can only be defined between two rigid bodies!\n");
      return;
    }
    auto* gear = new MBS_RiBo_RiBo_GearJoint(block, model, model->getNumOfExternalConstraints());
    if (keepElement(model, gear)) model->constraintStates.push_back(gear);
    return;
  }
  if (type == "FixRiBoFleBo") {
    const MBS_Body* body1 = model->getBodyByID(ids[0]);
    const MBS_Body* body2 = model->getBodyByID(ids[1]);
    if (body1 == nullptr || body2 == nullptr) {
      model->appendErrorString(block->getErrorString() + "ERROR: please provide valid body IDs!\n");
      return;
    }
    if (body1->getClassName() != "MBS_RigidBody_EulerP_PAI") {
      model->appendErrorString(block->getErrorString() +
                               "ERROR: first body ID must be a rigid body!\n");
      return;
    }
    if (body2->getClassName() != "MBS_FlexBody_Full") {
      model->appendErrorString(block->getErrorString() +
                               "ERROR: second body ID must be a flexible body!\n");
      return;
    }
    auto* joint = new MBS_RiBo_FleBo_FixJoint(block, model, model->getNumOfExternalConstraints());
    if (keepElement(model, joint)) model->constraintStates.push_back(joint);
    return;
  }
  model->appendErrorString(block->getErrorString() + "ERROR: Type of constraint <" + type +
                           "> not valid!\n");
}

}  // namespace

void createConstraintFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block) {
  if (model == nullptr || block == nullptr) return;
  const std::size_t reported = model->getErrorString().size();
  createElements(model, block);
  // a refused element is missing from the model: its text may lack "ERROR", which alone keeps
  // the model from being run
  if (model->getErrorString().find("ERROR", reported) == std::string::npos &&
      model->getErrorString().size() > reported)
    model->appendErrorString(block->getErrorString() +
                             "ERROR: The constraint of this block is not created!\n");
}
