/*
 * Writes the step size log of the HHT solver, one row per attempt. writeHeader has to come first,
 * because it sets the left alignment that the rows rely on. writeRow only fills lineStream, and
 * the text reaches the file with the next flushLine.
 */
#include "SOL_DebugFileHHT_Level1.h"

#include <cmath>
#include <iomanip>

SOL_DebugFileHHT_Level1::SOL_DebugFileHHT_Level1(const std::string& fileName, MBS_Model* model,
                                                 SOL_DynSolverHHT* solver)
    : SOL_DebugFileHHT_LevelX(fileName, model, solver) {}

void SOL_DebugFileHHT_Level1::writeHeader(std::string* extraTitle) {
  lineStream << std::left << std::setw(12) << "t"
             << " " << std::setw(12) << "h"
             << " " << std::setw(20) << "h/hMax log"
             << " " << std::setw(40) << "reason for step size reduction"
             << " ";
  if (extraTitle != nullptr && !extraTitle->empty()) lineStream << *extraTitle << " ";
  flushLine();
}

void SOL_DebugFileHHT_Level1::writeRow(double* t, double* h, double* hMax, double*,
                                       unsigned* reason, std::string* extraText) {
  // The width applies to the next item only, so it is set again for each field; the bar always has
  // 20 characters and needs none.
  lineStream << std::setw(12) << *t << " " << std::setw(12) << *h << " " << stepSizeBar(*h, *hMax)
             << " " << std::setw(40) << reasonText(*reason) << " ";
  if (extraText != nullptr && !extraText->empty()) lineStream << *extraText << " ";
}

std::string SOL_DebugFileHHT_Level1::stepSizeBar(double h, double hMax) {
  // n = log2(hMax / h), truncated toward zero; the ratio keeps exact halvings exact
  const double n = std::trunc(std::log2(hMax / h));
  int stars = 0;
  // For h = hMax / 8, n is 3 and the bar has 17 stars. An h up to just under 2 hMax truncates to
  // zero and gives a full bar, while a NaN fails both comparisons and leaves it blank.
  if (n >= 0.0 && n <= 20.0) stars = 20 - static_cast<int>(n);
  return std::string(stars, '*') + std::string(20 - stars, ' ');
}

std::string SOL_DebugFileHHT_Level1::reasonText(unsigned reason) {
  switch (reason) {
    case 1: return "Iteration# > Max Iteration#";
    case 2: return "local integration error";
    case 3: return "solving nonlinear system failed";
    case 4: return "search direction not promising";
    default: return "";
  }
}
