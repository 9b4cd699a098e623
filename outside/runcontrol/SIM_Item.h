#pragma once

#include <string>

#include "runcontrol_export.h"

/// Root of the simulation objects: an error text and a warning text, each only ever appended
/// to. Failures are reported here, never thrown. Not polymorphic: objects are deleted through
/// their own type.
class RUNCONTROL_API SIM_Item {
 public:
  bool isErrorOccured() const { return !errorString.empty(); }
  /// Replaces the text by the error text; nothing for null.
  void getErrorString(std::string* text) const;
  std::string getWarningString() const { return warningString; }

  void appendErrorString(const std::string& text) { errorString += text; }
  void appendWarningString(const std::string& text) { warningString += text; }

  std::string errorString;
  std::string warningString;
};
