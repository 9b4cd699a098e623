/*
 * Resolves the two body identifiers of a measure block into body pointers in input order, stopping
 * at the first failure with an error text on the measure.
 */
#include "MBS_BodyBodyMeasure.h"

#include <vector>

#include "IO_DataModelBlock.h"
#include "MBS_Body.h"

MBS_BodyBodyMeasure::MBS_BodyBodyMeasure(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_Measure(block, owner),
      measureLocation1(3, 0.0),
      localPoint1(3, 0.0),
      measureLocation2(3, 0.0),
      localPoint2(3, 0.0) {
  if (block == nullptr) return;
  std::vector<std::string> ids;
  block->getValue("BodyIDs", &ids);
  if (block->isErrorOccured() || ids.size() < 2) {
    appendErrorString(block->getErrorString());
    return;
  }
  MBS_Body* body1 = findBody(ids[0]);
  if (body1 == nullptr) {
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body1 not found using bodyID: ", ids[0]));
    return;
  }
  // Added before the second lookup, so when body 2 is missing one entry remains in bodies and
  // hasBothBodies() is false.
  addBody(body1);
  MBS_Body* body2 = findBody(ids[1]);
  if (body2 == nullptr) {
    appendErrorString(block->getErrorString() +
                      bodyNotFoundText("ERROR: Body2 not found using bodyID: ", ids[1]));
    return;
  }
  addBody(body2);
}

MBS_BodyBodyMeasure::~MBS_BodyBodyMeasure() = default;
