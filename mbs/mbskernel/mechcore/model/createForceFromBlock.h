#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the element(s) of one "Force" block and appends the force to the force list when its error text is empty;
/// every message goes to the model.
void createForceFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
