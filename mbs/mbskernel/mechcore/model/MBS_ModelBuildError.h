#pragma once

#include <stdexcept>
#include <string>

#include "mechcore_export.h"

/// Thrown out of MBS_Model::makeModel when the build cannot go on (a "DataObject" block of a
/// sub-type that no class serves); what() is the message. Callers that cross a library
/// boundary catch it.
class MECHCORE_API MBS_ModelBuildError : public std::runtime_error {
 public:
  explicit MBS_ModelBuildError(const std::string& text);
  ~MBS_ModelBuildError() override;
};
