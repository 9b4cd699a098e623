/*
 * Reads one number from a block on construction and again on each modification.
 */
#include "MBS_Parameter.h"

#include "IO_DataModelBlock.h"

MBS_Parameter::MBS_Parameter(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_DataObject(block, owner), value(0.0) {
  readValue(block);
}

MBS_Parameter::~MBS_Parameter() = default;

void MBS_Parameter::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  MBS_DataObject::modifyModelElement(block);
  readValue(block);
}

void MBS_Parameter::readValue(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  double newValue = value;
  block->getValue("InitialValue", &newValue);
  // Any error in the block, even from an earlier read, keeps the old value.
  if (forwardBlockErrors(block)) return;
  value = newValue;
}
