#pragma once

#include <stdexcept>
#include <string>

#include "mechcore_export.h"

/// Thrown when a user force plug-in's entry point threw: the plug-in's own exception stops at
/// the call into the plug-in and this one carries its text to the run, which fails with it.
/// what() is the message.
class MECHCORE_API MBS_PluginError : public std::runtime_error {
 public:
  explicit MBS_PluginError(const std::string& text);
  ~MBS_PluginError() override;
};
