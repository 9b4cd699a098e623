/*
 * Hands the message to std::runtime_error, whose what() returns it.
 */
#include "MBS_ModelBuildError.h"

MBS_ModelBuildError::MBS_ModelBuildError(const std::string& text) : std::runtime_error(text) {}

MBS_ModelBuildError::~MBS_ModelBuildError() = default;
