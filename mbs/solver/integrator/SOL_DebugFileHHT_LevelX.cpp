/*
 * Opens the debug file and fixes the number format that derived classes share; the header and row
 * methods here write nothing.
 */
#include "SOL_DebugFileHHT_LevelX.h"

#include <locale>

SOL_DebugFileHHT_LevelX::SOL_DebugFileHHT_LevelX(const std::string& fileName, MBS_Model* model,
                                                 SOL_DynSolverHHT* solver)
    : IO_FileIO(fileName), model(model), solver(solver) {
  lineStream.imbue(std::locale::classic());
  lineStream << std::scientific;
  lineStream.precision(4);
  openFileToWrite();
}

void SOL_DebugFileHHT_LevelX::writeHeader(std::string*) {}

void SOL_DebugFileHHT_LevelX::writeRow(double*, double*, double*, double*, unsigned*,
                                       std::string*) {}

void SOL_DebugFileHHT_LevelX::flushLine() {
  // Without an open file the text is dropped, but the stream is still emptied, so it does not
  // grow.
  if (isOpen) writeString(file, lineStream.str());
  lineStream.str("");
  lineStream << '\n';
}
