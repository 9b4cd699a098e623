#pragma once

#include <string>

#include "SOL_DebugFileHHT_LevelX.h"

/// ".db1": one row per attempt with t, h, a bar of log2(hMax/h), the failure reason and the
/// corrector log.
class SOL_DebugFileHHT_Level1 : public SOL_DebugFileHHT_LevelX {
 public:
  SOL_DebugFileHHT_Level1(const std::string& fileName, MBS_Model* model, SOL_DynSolverHHT* solver);

  std::string getClassName() const override { return "SOL_DebugFileHHT_Level1"; }
  /// "t", "h", "h/hMax log", "reason for step size reduction" in left-aligned fields of 12,
  /// 12, 20 and 40, each followed by a blank, then the extra title and a blank.
  void writeHeader(std::string* extraTitle) override;
  /// t and h in fields of 12, the 20-character bar, the reason text in a field of 40, each
  /// followed by a blank, then the extra text and a blank. The local error is not written.
  void writeRow(double* t, double* h, double* hMax, double* localError, unsigned* reason,
                std::string* extraText) override;

  /// 20 - n stars and n blanks, n = log2(hMax/h) truncated; 20 blanks when n is not in
  /// [0, 20].
  static std::string stepSizeBar(double h, double hMax);
  /// Text of a failure reason 1-4; empty for any other value.
  static std::string reasonText(unsigned reason);
};
