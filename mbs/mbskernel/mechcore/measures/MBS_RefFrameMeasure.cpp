/*
 * Resolves the measured body from the first of at least two identifiers and answers index queries
 * about it. A failed lookup is recorded as error text and adds no body, so the queries then return
 * false.
 */
#include "MBS_RefFrameMeasure.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"

MBS_RefFrameMeasure::MBS_RefFrameMeasure(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Measure(block, owner) {
  if (block == nullptr) return;
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  if (block->isErrorOccured() || ids.size() < 2) {
    appendErrorString(block->getErrorString());
    return;
  }
  MBS_Body* found = findBody(ids[0]);
  if (found == nullptr) {
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body not found using bodyID: ", ids[0]));
    return;
  }
  addBody(found);
}

MBS_RefFrameMeasure::~MBS_RefFrameMeasure() = default;

// Writes *index only on success, so callers must test the result before using it.
bool MBS_RefFrameMeasure::bodyIndexOf(unsigned* index) const {
  if (bodies.empty() || bodies[0] == nullptr) return false;
  *index = bodies[0]->bodyIndex;
  return true;
}

bool MBS_RefFrameMeasure::isOwnBody(unsigned bodyIndex) const {
  return !bodies.empty() && bodies[0] != nullptr && bodies[0]->bodyIndex == bodyIndex;
}
