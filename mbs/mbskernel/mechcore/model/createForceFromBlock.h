#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the force of one "Force" block and appends it to the model's force list when its
/// error text is empty; a force left with error text is deleted. Every message goes to the
/// model. A null model or block does nothing.
void createForceFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
