#pragma once

#include "SOL_Item.h"

class IO_DataModelBlock;

/// Settings that every solver reads from its solver block. Reading errors are left as texts in
/// the block; the parameter object reports nothing itself.
class SOL_SolverParameter : public SOL_Item {
 public:
  /// Reads the optional keys SolverMinTimeStep (1e-14), SolverMaxTimeStep (1000.0),
  /// DebugLevel (0), DebugTimeBegin (0.0), DebugTimeEnd (0.0). The block must not be null.
  /// The two step sizes must be positive and finite.
  explicit SOL_SolverParameter(IO_DataModelBlock* block);

  /// last HHT step lands exactly on the end time; set by SOL_Solver::setEndTimeEnforced
  bool endTimeEnforced;
  int debugLevel;
  /// largest HHT step size
  double solverMaxTimeStep;
  /// smallest HHT step size
  double solverMinTimeStep;
  double debugTimeBegin;
  double debugTimeEnd;

 protected:
  // optional key: read when present, else the default
  static void readOptional(IO_DataModelBlock* block, const char* key, double* value,
                           double defaultValue);
  static void readOptional(IO_DataModelBlock* block, const char* key, unsigned* value,
                           unsigned defaultValue);
  static void readOptional(IO_DataModelBlock* block, const char* key, int* value, int defaultValue);
  static void readOptional(IO_DataModelBlock* block, const char* key, bool* value,
                           bool defaultValue);
  // a step size or tolerance, required or optional (then the default when absent): a value
  // that is not positive and finite adds "ERROR: Key <key> must be a positive number! ..."
  // to the block's error text
  static void readPositive(IO_DataModelBlock* block, const char* key, double* value, bool required,
                           double defaultValue);
};
