#pragma once

#include <sstream>
#include <string>

#include "IO_FileIO.h"

class MBS_Model;
class SOL_DynSolverHHT;

/// Base of the HHT debug files. A line is built in lineStream and written by flushLine, which
/// then starts the next line with a line break, so the file does not end with one. Formatting
/// set in the stream (left alignment, scientific notation with 4 digits) persists from line to
/// line. A file that could not be opened keeps its error text and is never written.
class SOL_DebugFileHHT_LevelX : public IO_FileIO {
 public:
  /// Opens the file for writing, replacing an existing one.
  SOL_DebugFileHHT_LevelX(const std::string& fileName, MBS_Model* model, SOL_DynSolverHHT* solver);
  ~SOL_DebugFileHHT_LevelX() override = default;

  std::string getClassName() const override { return "SOL_DebugFileHHT_LevelX"; }
  /// extraTitle may be null.
  virtual void writeHeader(std::string* extraTitle);
  /// extraText may be null.
  virtual void writeRow(double* t, double* h, double* hMax, double* localError, unsigned* reason,
                        std::string* extraText);
  /// Writes the line's text to the file, empties the stream and puts a line break into it.
  void flushLine();

  /// the line being built; "C" locale
  std::ostringstream lineStream;
  /// not owned
  MBS_Model* model;
  SOL_DynSolverHHT* solver;
};
