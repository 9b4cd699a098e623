#pragma once

#include <string>
#include <vector>

class IO_DataModelBlock;
class IO_OutputManager;
class MBS_Model;
class SOL_DebugFileHHT_LevelX;
class SOL_DynSolverHHT;

/// The HHT debug files chosen by the key DebugLevel of the debug block: 1 the ".db1" file,
/// 2 also ".db2", 3 or more also ".db3", named output directory + "/" + output name +
/// extension. Rows are written for debugTimeBegin <= t <= debugTimeEnd.
class SOL_DebugManagerHHT {
 public:
  /// Without a block or without DebugLevel in it no file is made. DebugTimeBegin and
  /// DebugTimeEnd are read without presence test (a missing one counts as 0). The files are
  /// created and opened here.
  SOL_DebugManagerHHT(IO_DataModelBlock* debugBlock, MBS_Model* model, SOL_DynSolverHHT* solver,
                      IO_OutputManager* outputManager);
  SOL_DebugManagerHHT(const SOL_DebugManagerHHT&) = delete;
  SOL_DebugManagerHHT& operator=(const SOL_DebugManagerHHT&) = delete;
  /// Closes and deletes the files.
  virtual ~SOL_DebugManagerHHT();

  virtual std::string getClassName() const { return "SOL_DebugManagerHHT"; }
  bool isInDebugTimeWindow(double t) const { return debugTimeBegin <= t && t <= debugTimeEnd; }

  /// number of files wanted (0: none)
  unsigned debugLevel;
  /// not owned
  MBS_Model* model;
  SOL_DynSolverHHT* solver;
  /// null when not created; owned through files
  SOL_DebugFileHHT_LevelX* level1File;
  SOL_DebugFileHHT_LevelX* level2File;
  SOL_DebugFileHHT_LevelX* level3File;
  /// the created files in the order level 1, 2, 3; owned
  std::vector<SOL_DebugFileHHT_LevelX*> files;
  double debugTimeBegin;
  double debugTimeEnd;
  unsigned fileCount;
};
