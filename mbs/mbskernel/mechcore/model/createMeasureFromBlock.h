#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the measure of one "Measure" block and appends it to the measure list when its error
/// text is empty; every message goes to the model.
void createMeasureFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
