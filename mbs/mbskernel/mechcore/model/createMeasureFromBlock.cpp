#include "createMeasureFromBlock.h"

#include <string>

#include "IO_DataModelBlock.h"
#include "MBS_InternalModel.h"

void createMeasureFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block) {
  if (model == nullptr || block == nullptr) return;
  // no measure kind is built in this version: the block is reported and skipped
  model->appendErrorString(block->getErrorString() + "ERROR: Measure type <" + block->subName +
                           "> is not available in this version!\n");
}
