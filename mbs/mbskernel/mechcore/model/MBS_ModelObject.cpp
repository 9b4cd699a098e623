/*
 * Fills the common part of a model element from its block and carries error text upward. Each text
 * goes into the element's own errorString first and then to the owner, so an element can be tested
 * for failure by itself while the model gathers the texts of all its elements.
 */
#include "MBS_ModelObject.h"

#include "IO_DataModelBlock.h"
#include "MBS_Model.h"

namespace {

void lowerCaseAscii(std::string& text) {
  // Changes A to Z only, whatever the locale; bytes of multi-byte characters stay as they are.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

MBS_ModelObject::MBS_ModelObject(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Item(), active(true), identifier(), label(), owner(owner) {
  if (block == nullptr) return;
  identifier = block->uuid;
  label = block->name;
  lowerCaseAscii(label);
  // Without the key the flag keeps the true set in the initializer list.
  if (block->hasKey("active")) block->getValue("active", &active);
}

void MBS_ModelObject::appendErrorString(const std::string& text) {
  errorString += text;
  if (owner != nullptr) owner->appendErrorString(text);
}

void MBS_ModelObject::appendErrorString(std::string* text) {
  if (text == nullptr) return;
  errorString += *text;
  if (owner != nullptr) owner->appendErrorString(text);
}

void MBS_ModelObject::modifyModelElement(IO_DataModelBlock* block) {
  if (block == nullptr) return;
  label = block->name;
  if (block->hasKey("active")) block->getValue("active", &active);
}

void MBS_ModelObject::getDataModelOfObject(MBS_ModelPhysicalDofVector*, IO_DataModelBlock*) {}

std::string MBS_ModelObject::bodyNotFoundText(const std::string& start,
                                              const std::string& bodyID) const {
  if (identifier.empty()) return start + bodyID + "!\n";
  return start + bodyID + " of <" + identifier + ">!\n";
}
