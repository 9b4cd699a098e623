/*
 * Reads the settings shared by the solvers from an input block and turns unusable step sizes into
 * error texts in that same block. The constructor goes through its keys once, and an absent
 * optional key gets the default handed to the reading function. Nothing is printed here, so
 * whoever builds the object has to look at the block's errorString afterwards.
 */
#include "SOL_SolverParameter.h"

#include <cmath>
#include <string>

#include "IO_DataModelBlock.h"

SOL_SolverParameter::SOL_SolverParameter(IO_DataModelBlock* block)
    : endTimeEnforced(false),
      debugLevel(0),
      solverMaxTimeStep(1000.0),
      solverMinTimeStep(1e-14),
      debugTimeBegin(0.0),
      debugTimeEnd(0.0) {
  readPositive(block, "SolverMinTimeStep", &solverMinTimeStep, false, 1e-14);
  readPositive(block, "SolverMaxTimeStep", &solverMaxTimeStep, false, 1000.0);
  readOptional(block, "DebugLevel", &debugLevel, 0);
  readOptional(block, "DebugTimeBegin", &debugTimeBegin, 0.0);
  readOptional(block, "DebugTimeEnd", &debugTimeEnd, 0.0);
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key, double* value,
                                       double defaultValue) {
  if (block->hasKey(key))
    block->getDoubleValue(key, value);
  else
    *value = defaultValue;
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key, unsigned* value,
                                       unsigned defaultValue) {
  if (block->hasKey(key))
    block->getValueByType(key, value, IO_UNSIGNED_INT);
  else
    *value = defaultValue;
}

void SOL_SolverParameter::readOptional(IO_DataModelBlock* block, const char* key, int* value,
                                       int defaultValue) {
  if (block->hasKey(key)) {
    // The value passes through a local of the type that the reader's pointer argument has. It
    // starts from the current value, which therefore survives if the reader writes nothing.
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

void SOL_SolverParameter::readPositive(IO_DataModelBlock* block, const char* key, double* value,
                                       bool required, double defaultValue) {
  // Only an optional key may end here; a required one goes on to the reader even when it is
  // absent.
  if (!required && !block->hasKey(key)) {
    *value = defaultValue;
    return;
  }
  // The block may already hold texts from earlier keys, so a changed length, not a non-empty
  // string, shows that this read failed.
  const std::size_t errorLength = block->errorString.size();
  block->getDoubleValue(key, value);
  // a missing or unreadable value has the reader's text already
  if (block->errorString.size() != errorLength) return;
  // 0, negative, infinite, or a value below the smallest double ("1e-400" reads as 0)
  if (!(std::isfinite(*value) && *value > 0.0))
    block->errorString += "ERROR: Key <" + std::string(key) +
                          "> must be a positive number! Please check your input file!\n";
}
