/*
 * Turns the step keys of a block into an FL_Step and hands it to the base class; constructor and
 * modifyModelElement share one reader.
 */
#include "MBS_StepFunction.h"

#include "FL_Step.h"
#include "IO_DataModelBlock.h"

MBS_StepFunction::MBS_StepFunction(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_1D_DataObject(block, owner) {
  readStepData(block);
}

MBS_StepFunction::~MBS_StepFunction() = default;

void MBS_StepFunction::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  MBS_1D_DataObject::modifyModelElement(block);
  readStepData(block);
}

void MBS_StepFunction::readStepData(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  double begin = 0.0, initialValue = 0.0, end = 0.0, finalValue = 0.0;
  std::string mode;
  block->getValue("Begin", &begin);
  block->getValue("InitialValue", &initialValue);
  block->getValue("End", &end);
  block->getValue("FinalValue", &finalValue);
  // The four numbers are required, whereas an absent mode is simply left as empty text.
  if (block->hasKey("Mode")) block->getValue("Mode", &mode);
  // Leaving before replaceFunction is what preserves the earlier step.
  if (forwardBlockErrors(block)) return;
  replaceFunction(new FL_Step(begin, initialValue, end, finalValue, mode));
}
