#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the element(s) of one "Constraint" block and appends what it keeps to the external-constraint list and the constraint-state list;
/// every message goes to the model.
void createConstraintFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
