#include "SOL_SolverParameter.h"

#include "IO_DataModelBlock.h"

SOL_SolverParameter::SOL_SolverParameter(IO_DataModelBlock* block)
    : endTimeEnforced(false),
      debugLevel(0),
      solverMaxTimeStep(1000.0),
      solverMinTimeStep(1e-14),
      debugTimeBegin(0.0),
      debugTimeEnd(0.0) {
  readOptional(block, "SolverMinTimeStep", &solverMinTimeStep, 1e-14);
  readOptional(block, "SolverMaxTimeStep", &solverMaxTimeStep, 1000.0);
  readOptional(block, "DebugLevel", &debugLevel, 0);
  readOptional(block, "DebugTimeBegin", &debugTimeBegin, 0.0);
  readOptional(block, "DebugTimeEnd", &debugTimeEnd, 0.0);
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key,
                                       double* value, double defaultValue) {
  if (block->hasKey(key))
    block->getDoubleValue(key, value);
  else
    *value = defaultValue;
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key,
                                       unsigned* value, unsigned defaultValue) {
  if (block->hasKey(key))
    block->getValueByType(key, value, IO_UNSIGNED_INT);
  else
    *value = defaultValue;
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key, int* value,
                                       int defaultValue) {
  if (block->hasKey(key)) {
    int32_t read = *value;
    block->getValue(key, &read);
    *value = read;
  } else {
    *value = defaultValue;
  }
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key, bool* value,
                                       bool defaultValue) {
  if (block->hasKey(key))
    block->getValue(key, value);
  else
    *value = defaultValue;
}
