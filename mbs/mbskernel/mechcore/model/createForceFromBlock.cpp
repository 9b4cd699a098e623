#include "createForceFromBlock.h"

#include <string>

#include "IO_DataModelBlock.h"
#include "MBS_InternalModel.h"

void createForceFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block) {
  if (model == nullptr || block == nullptr) return;
  // no force kind is built in this version: the block is reported and skipped
  model->appendErrorString(block->getErrorString() + "ERROR: Force type <" + block->subName +
                           "> is not available in this version!\n");
}
