#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the force of one "Force" block and appends it to the force list when its error text
/// is empty; every message goes to the model.
void createForceFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
