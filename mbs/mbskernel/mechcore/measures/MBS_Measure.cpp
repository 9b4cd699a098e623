#include "MBS_Measure.h"

MBS_Measure::MBS_Measure(IO_DataModelBlock* block, MBS_Model* owner)
    : MBS_ModelObject(block, owner), value(0.0) {}

MBS_Measure::~MBS_Measure() = default;

double MBS_Measure::evaluate(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                             MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*) {
  return value;
}

void MBS_Measure::getMeasure_q(double, MBS_ModelPhysicalDofVector*, MBS_ModelPhysicalDofVector*,
                               MBS_ModelPhysicalDofVector*, MBS_ModelConstraintDofVector*,
                               unsigned, MBM_DenseMatrix*) {}

void MBS_Measure::resetTurnCounter() {}
