#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the measure of one "Measure" block, chosen by the block's sub-name, "BodyIDs",
/// "MeasureMode" and "MeasureCoordinate", and appends it to the model's measure list when its
/// error text is empty (otherwise it is destroyed). A block without a measure class appends
/// one message to the model. A null model or block does nothing.
void createMeasureFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
