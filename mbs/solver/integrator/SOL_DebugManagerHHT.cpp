/*
 * Turns the debug level into a list of open debug files, which the HHT solver walks through to
 * write headers and, inside the time window, one row per step attempt. Levels are cumulative, so
 * the list has no gaps and starts with level 1, the file that gets the title and the Newton log.
 */
#include "SOL_DebugManagerHHT.h"

#include "IO_DataModelBlock.h"
#include "IO_OutputManager.h"
#include "SOL_DebugFileHHT_Level1.h"
#include "SOL_DebugFileHHT_Level2.h"
#include "SOL_DebugFileHHT_Level3.h"

SOL_DebugManagerHHT::SOL_DebugManagerHHT(IO_DataModelBlock* debugBlock, MBS_Model* model,
                                         SOL_DynSolverHHT* solver, IO_OutputManager* outputManager)
    : debugLevel(0),
      model(model),
      solver(solver),
      level1File(nullptr),
      level2File(nullptr),
      level3File(nullptr),
      debugTimeBegin(0.0),
      debugTimeEnd(0.0),
      fileCount(0) {
  if (debugBlock == nullptr || !debugBlock->hasKey("DebugLevel")) return;
  uint32_t level = 0;
  debugBlock->getValueByType("DebugLevel", &level, IO_UNSIGNED_INT);
  debugLevel = level;
  debugBlock->getDoubleValue("DebugTimeBegin", &debugTimeBegin);
  debugBlock->getDoubleValue("DebugTimeEnd", &debugTimeEnd);
  // Without an output manager debugLevel stays set but files is empty, so loop over files rather
  // than trusting the level.
  if (debugLevel == 0 || outputManager == nullptr) return;

  const std::string base = outputManager->getOutputBase();
  level1File = new SOL_DebugFileHHT_Level1(base + ".db1", model, solver);
  files.push_back(level1File);
  if (debugLevel >= 2) {
    level2File = new SOL_DebugFileHHT_Level2(base + ".db2", model, solver);
    files.push_back(level2File);
  }
  if (debugLevel >= 3) {
    level3File = new SOL_DebugFileHHT_Level3(base + ".db3", model, solver);
    files.push_back(level3File);
  }
  // With DebugLevel 2 this gives 2 and level3File stays null.
  fileCount = static_cast<unsigned>(files.size());
}

SOL_DebugManagerHHT::~SOL_DebugManagerHHT() {
  for (SOL_DebugFileHHT_LevelX* file : files) {
    if (file->isOpen) file->closeFile();
    delete file;
  }
}
