#pragma once

// Rules of the solver settings, spline and external subroutine force dialogs, without window
// code.
#include <string>
#include <vector>

/// An unsigned count as typed: blanks, an optional '+', digits, blanks. False for anything else
/// ("12abc", "3.9", a comma, a '-'), no digit, or a value beyond 32 bits.
bool GUI_readCount(const std::string& text, unsigned& value);

/// The names between the commas of the text, each exactly as typed (blanks kept; "a,,b" gives
/// an empty second name); a text without a comma is one name.
std::vector<std::string> GUI_splitNames(const std::string& text);

/// The solver settings' bounded number fields.
enum class GUI_SolverNumber {
  TimeEnd,
  OutputBegin,
  OutputStep,
  MinStep,
  MaxStep,
  DebugBegin,
  DebugEnd,
  Alpha,
  Tolerance,
  ReusedSteps
};

/// Whether the solver settings accept the value in the field, given the accepted minimum step,
/// debug begin and simulation end; a value that is not finite is refused everywhere.
bool GUI_solverAccepts(GUI_SolverNumber field, double value, double minStep, double debugBegin,
                       double timeEnd);

/// An analysis name names the solver-input file in the model's folder: it is not empty and
/// holds no '/', '\', "..", '%' or control character.
bool GUI_isAnalysisName(const std::string& name);

/// Two integers around exactly one comma ("10,0", "10, 0"); false otherwise, pair unchanged.
bool GUI_readIntPair(const std::string& text, int pair[2]);
