/*
 * Judges typed text and numbers for the dialogs without touching a window or keeping state. The
 * count and pair readers return false on refusal and leave their output alone, so a caller can
 * hold on to its last accepted value.
 */
#include "GUI_DialogRules.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool GUI_readCount(const std::string& text, unsigned& value) {
  if (text.find(',') != std::string::npos) return false;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  unsigned long long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Tested per digit: 4294967295 passes, 4294967296 is refused before `v` can grow past its own
    // type.
    if (v > UINT_MAX) return false;
  }
  // a whole number and nothing after it but blanks ("3.9" and "12abc" are no counts)
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i != text.size()) return false;
  value = static_cast<unsigned>(v);
  return true;
}

std::vector<std::string> GUI_splitNames(const std::string& text) {
  std::vector<std::string> names(1);
  for (char c : text) {
    if (c == ',')
      names.emplace_back();
    else
      names.back() += c;
  }
  return names;
}

bool GUI_solverAccepts(GUI_SolverNumber field, double value, double minStep, double debugBegin,
                       double timeEnd) {
  // Without this, infinity would pass the tests that have only a lower bound.
  if (!std::isfinite(value)) return false;
  switch (field) {
    case GUI_SolverNumber::TimeEnd:
    case GUI_SolverNumber::OutputStep:
    case GUI_SolverNumber::MinStep:
    case GUI_SolverNumber::Tolerance: return value > 0;
    case GUI_SolverNumber::OutputBegin:
    case GUI_SolverNumber::DebugBegin: return value >= 0;
    case GUI_SolverNumber::MaxStep: return value >= minStep;
    // Both ends count: with a begin of 2 and an end time of 10, 2 and 10 are accepted.
    case GUI_SolverNumber::DebugEnd: return value >= debugBegin && value <= timeEnd;
    // the label reads [-1/3, 0]; the solver takes -0.3 as the bound
    case GUI_SolverNumber::Alpha: return value >= -0.3 && value <= 0;
    // Truncated first, so -0.4 counts as 0 and passes while -1 is refused.
    case GUI_SolverNumber::ReusedSteps: return std::trunc(value) >= 0 && value < INT_MAX;
  }
  return false;
}

bool GUI_isAnalysisName(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\%") != std::string::npos ||
      name.find("..") != std::string::npos)
    return false;
  // The cast keeps UTF-8 bytes from 0x80 up out of the control range, where a signed char would
  // put them.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool GUI_readIntPair(const std::string& text, int pair[2]) {
  if (std::count(text.begin(), text.end(), ',') != 1) return false;
  const char* start = text.c_str();
  int values[2];
  for (int i = 0; i < 2; ++i) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(start, &end, 10);
    // the first number ends at the comma
    if (end == start || errno == ERANGE || v < INT_MIN || v > INT_MAX || (i == 0 && *end != ','))
      return false;
    values[i] = static_cast<int>(v);
    // Steps over the comma. After the second number it lands one too far, which `rest` takes back.
    start = end + 1;
  }
  // after the second number only blanks
  const char* rest = start - 1;
  while (*rest == ' ' || *rest == '\t') ++rest;
  if (*rest != '\0') return false;
  pair[0] = values[0];
  pair[1] = values[1];
  return true;
}
