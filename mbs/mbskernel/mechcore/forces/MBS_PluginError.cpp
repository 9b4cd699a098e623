/*
 * Defines the exception's constructor, which passes the text on, and destructor.
 */
#include "MBS_PluginError.h"

MBS_PluginError::MBS_PluginError(const std::string& text) : std::runtime_error(text) {}

MBS_PluginError::~MBS_PluginError() = default;
