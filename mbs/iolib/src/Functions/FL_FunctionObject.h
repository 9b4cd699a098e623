#pragma once

#include <string>

/// Base of the function library's objects. A failing operation replaces errorText with its
/// message; nothing clears it.
class FL_FunctionObject {
 public:
  FL_FunctionObject() = default;
  virtual ~FL_FunctionObject() = default;

  virtual std::string getClassName() const { return "FL_FunctionObject"; }

  double pi = 3.141592653589793;
  std::string errorText;
};
