/*
 * Copies error text found in a block into the object's own errors, both on construction and on
 * each later modification.
 */
#include "MBS_DataObject.h"

#include "IO_DataModelBlock.h"

MBS_DataObject::MBS_DataObject(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner) {
  forwardBlockErrors(block);
}

MBS_DataObject::~MBS_DataObject() = default;

void MBS_DataObject::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  MBS_ModelObject::modifyModelElement(block);
  forwardBlockErrors(block);
}

double MBS_DataObject::getValue() { return 0.0; }

bool MBS_DataObject::forwardBlockErrors(IO_DataModelBlock* block) {
  if (block == nullptr || !block->isErrorOccured()) return false;
  // The block keeps its text, so a later call with the same block reports it again.
  appendErrorString(block->getErrorString());
  return true;
}
