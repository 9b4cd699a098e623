/*
 * Turns one measure block into at most one measure object and appends it to the model's measure
 * list. The two body identifiers are checked first, and a second identifier of "0" selects the
 * measures against the ground frame. The block's sub-name then picks the family, and the mode and
 * coordinate texts pick the class inside it. The helpers return either a new object or null after
 * reporting to the model, so the end of createMeasureFromBlock only has to sort out null and
 * failed objects.
 */
#include "createMeasureFromBlock.h"

#include <string>
#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_InternalModel.h"
#include "MBS_Measure.h"
#include "MBS_RefFrameMeasureFleBo_Disp.h"
#include "MBS_RefFrameMeasureRiBo_Angle.h"
#include "MBS_RefFrameMeasureRiBo_AngleVel.h"
#include "MBS_RefFrameMeasureRiBo_EP.h"
#include "MBS_RefFrameMeasureRiBo_XAcc.h"
#include "MBS_RefFrameMeasureRiBo_XDisp.h"
#include "MBS_RefFrameMeasureRiBo_XVel.h"
#include "MBS_RefFrameMeasureRiBo_XYZDisp.h"
#include "MBS_RefFrameMeasureRiBo_XYZVel.h"
#include "MBS_RefFrameMeasureRiBo_YAcc.h"
#include "MBS_RefFrameMeasureRiBo_YDisp.h"
#include "MBS_RefFrameMeasureRiBo_YVel.h"
#include "MBS_RefFrameMeasureRiBo_ZAcc.h"
#include "MBS_RefFrameMeasureRiBo_ZDisp.h"
#include "MBS_RefFrameMeasureRiBo_ZVel.h"
#include "MBS_RiBoRiBoMeasure_Diff_Angle.h"
#include "MBS_RiBoRiBoMeasure_Diff_AngleVel.h"
#include "MBS_RiBoRiBoMeasure_Diff_GlobalDistance.h"
#include "MBS_RiBoRiBoMeasure_Diff_GlobalVel.h"
#include "MBS_RiBoRiBoMeasure_Diff_x.h"
#include "MBS_RiBoRiBoMeasure_Vel_x.h"
#include "MBS_SingleRiBo_LocalAngleVel.h"

namespace {

// The messages of a block without a measure class, each after the block's error report.

std::string modeMessage(IO_DataModelBlock* block, const std::string& mode) {
  return block->getErrorString() + "ERROR: MeasureMode <" + mode + "> not valid!\n";
}

std::string coordinateMessage(IO_DataModelBlock* block, const std::string& coordinate) {
  return block->getErrorString() + "ERROR: MeasureCoordinate <" + coordinate + "> not valid!\n";
}

std::string combinationMessage(IO_DataModelBlock* block, const std::string& mode,
                               const std::string& coordinate) {
  return block->getErrorString() + "ERROR: Combination of MeasureMode <" + mode +
         "> and MeasureCoordinate <" + coordinate + "> not valid!\n";
}

bool isAxis(const std::string& coordinate) {
  // "XYZ" is not an axis; the callers test for it separately.
  return coordinate == "X" || coordinate == "Y" || coordinate == "Z";
}

// "Translational" against the ground frame, mode first, then coordinate.
MBS_Measure* makeOneBodyTranslational(MBS_InternalModel* model, IO_DataModelBlock* block,
                                      const std::string& mode, const std::string& coordinate) {
  // A known mode with an unmatched coordinate drops out of the chain to the coordinate message at
  // the end, for example "acc" with "XYZ", which has no class here. An unknown mode returns from
  // its own branch, so a block wrong in both gets the mode message only.
  if (mode == "disp") {
    if (coordinate == "X") return new MBS_RefFrameMeasureRiBo_XDisp(block, model);
    if (coordinate == "Y") return new MBS_RefFrameMeasureRiBo_YDisp(block, model);
    if (coordinate == "Z") return new MBS_RefFrameMeasureRiBo_ZDisp(block, model);
    if (coordinate == "XYZ") return new MBS_RefFrameMeasureRiBo_XYZDisp(block, model);
  } else if (mode == "vel") {
    if (coordinate == "X") return new MBS_RefFrameMeasureRiBo_XVel(block, model);
    if (coordinate == "Y") return new MBS_RefFrameMeasureRiBo_YVel(block, model);
    if (coordinate == "Z") return new MBS_RefFrameMeasureRiBo_ZVel(block, model);
    if (coordinate == "XYZ") return new MBS_RefFrameMeasureRiBo_XYZVel(block, model);
  } else if (mode == "acc") {
    if (coordinate == "X") return new MBS_RefFrameMeasureRiBo_XAcc(block, model);
    if (coordinate == "Y") return new MBS_RefFrameMeasureRiBo_YAcc(block, model);
    if (coordinate == "Z") return new MBS_RefFrameMeasureRiBo_ZAcc(block, model);
  } else {
    model->appendErrorString(modeMessage(block, mode));
    return nullptr;
  }
  model->appendErrorString(coordinateMessage(block, coordinate));
  return nullptr;
}

// "Translational" between two bodies.
MBS_Measure* makeTwoBodyTranslational(MBS_InternalModel* model, IO_DataModelBlock* block,
                                      const std::string& mode, const std::string& coordinate) {
  // Only "disp" and "vel" have classes between two bodies. "acc" with "X", which is valid against
  // the ground, ends in the combination message here, because neither text is wrong by itself.
  if (coordinate == "XYZ" && mode == "disp")
    return new MBS_RiBoRiBoMeasure_Diff_GlobalDistance(block, model);
  // one class for the three axes: it reads "MeasureCoordinate" itself
  if (isAxis(coordinate) && mode == "disp") return new MBS_RiBoRiBoMeasure_Diff_x(block, model);
  if (coordinate == "XYZ" && mode == "vel")
    return new MBS_RiBoRiBoMeasure_Diff_GlobalVel(block, model);
  if (isAxis(coordinate) && mode == "vel") return new MBS_RiBoRiBoMeasure_Vel_x(block, model);
  model->appendErrorString(combinationMessage(block, mode, coordinate));
  return nullptr;
}

// "Rotational"; the mode is not read.
MBS_Measure* makeRotational(MBS_InternalModel* model, IO_DataModelBlock* block, bool oneBody,
                            const std::string& coordinate) {
  if (coordinate == "Angle") {
    if (oneBody) return new MBS_RefFrameMeasureRiBo_Angle(block, model);
    return new MBS_RiBoRiBoMeasure_Diff_Angle(block, model);
  }
  if (coordinate == "AngleVel") {
    if (oneBody) return new MBS_RefFrameMeasureRiBo_AngleVel(block, model);
    return new MBS_RiBoRiBoMeasure_Diff_AngleVel(block, model);
  }
  // There is no two-body class for this coordinate, so with two bodies it is reported below like
  // an unknown one.
  if (coordinate == "LocalAngleVel" && oneBody)
    return new MBS_SingleRiBo_LocalAngleVel(block, model);
  // The caller does not test the block after reading the coordinate for this family; when no class
  // matches, this message carries the block's error report to the model.
  model->appendErrorString(coordinateMessage(block, coordinate));
  return nullptr;
}

// The studio writes these keys into every block of the kind, also for the measures that have no
// use for them; they are known keys, not misspelt ones, and give no unused-key warning.
void acceptKindKeys(IO_DataModelBlock* block, const std::string& type) {
  // The results are dropped on purpose: asking for a key is what marks it as known. Removing these
  // calls as unused would bring the warnings back.
  if (type == "Translational") block->hasKey("MeasureLocation_Body2");
  if (type == "Translational" || type == "Rotational") block->hasKey("UseInitialValueAsOffset");
}

}  // namespace

// Returns nothing, so a caller sees a refused block only by the model's error text and the
// unchanged measure list. A null model or block is ignored without a message.
void createMeasureFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block) {
  if (model == nullptr || block == nullptr) return;
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  // The size test also guards the accesses to ids[0] and ids[1] below.
  if (block->isErrorOccured() || ids.size() != 2) {
    model->appendErrorString(block->getErrorString() + "\n");
    return;
  }
  // the ground may only be the second body
  if (ids[0] == "0") {
    model->appendErrorString(
        block->getErrorString() +
        "ERROR: Check BodyIDs, either Body-Ground or Body-Body Measure is valid\n");
    return;
  }
  // The identifiers are compared as text, so only exactly "0" means the ground.
  const bool oneBody = ids[1] == "0";
  const std::string& type = block->subName;
  MBS_Measure* measure = nullptr;
  if (type == "Translational" || type == "Rotational") {
    acceptKindKeys(block, type);
    std::string coordinate;
    block->getValue("MeasureCoordinate", &coordinate);
    if (type == "Translational") {
      std::string mode;
      block->getValue("MeasureMode", &mode);
      // One test after both reads covers the coordinate as well as the mode, before either text is
      // used to choose a class.
      if (block->isErrorOccured()) {
        model->appendErrorString(block->getErrorString() + "\n");
        return;
      }
      measure = oneBody ? makeOneBodyTranslational(model, block, mode, coordinate)
                        : makeTwoBodyTranslational(model, block, mode, coordinate);
    } else {
      measure = makeRotational(model, block, oneBody, coordinate);
    }
  } else if (type == "FlexTranslational") {
    std::string mode;
    block->getValue("MeasureMode", &mode);
    if (block->isErrorOccured()) {
      model->appendErrorString(block->getErrorString() + "\n");
      return;
    }
    // Tested ahead of the mode value, so a block with two bodies and an unknown mode gets the
    // identifier message only.
    if (!oneBody) {
      // a flexible-body measure exists against the ground frame only
      model->appendErrorString(block->getErrorString() + "ERROR: Second BodyID must be 0!\n");
      return;
    }
    if (mode == "disp")
      measure = new MBS_RefFrameMeasureFleBo_Disp(block, model);
    else
      model->appendErrorString(modeMessage(block, mode));
  } else if (type == "EP") {
    // This family needs neither mode nor coordinate; the block's sub-name and the ground test
    // settle the class.
    if (oneBody)
      measure = new MBS_RefFrameMeasureRiBo_EP(block, model);
    else
      model->appendErrorString(block->getErrorString() + "ERROR: Second BodyID must be 0!\n");
  } else {
    model->appendErrorString(block->getErrorString() + "ERROR: Type of measure: " + type +
                             " not valid!\n");
  }
  // Every path that leaves the pointer null has reported its reason already, so nothing is added
  // here.
  if (measure == nullptr) return;
  // a measure that reported a problem has already passed its texts on to the model
  if (measure->isErrorOccured()) {
    delete measure;
    return;
  }
  // Only measures without error text get this far, so a refused block leaves no gap and later
  // measures move up: if the second of three blocks fails, the third takes the place after the
  // first.
  model->measures.push_back(measure);
}
