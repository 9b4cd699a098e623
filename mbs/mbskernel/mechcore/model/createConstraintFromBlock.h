#pragma once

class IO_DataModelBlock;
class MBS_InternalModel;

/// Builds the constraint(s) of one "Constraint" block, each with the number of external
/// constraints already held as its constraint index, and appends what it keeps to the
/// external-constraint list and the constraint-state list; every message goes to the model.
void createConstraintFromBlock(MBS_InternalModel* model, IO_DataModelBlock* block);
