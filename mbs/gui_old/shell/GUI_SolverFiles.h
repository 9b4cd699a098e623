#pragma once

// Paths and texts of a solver run's files, without window code.
#include <string>

/// Base path of a result file: the path without the extension of its file name (a dot in a
/// folder name, or one that starts the file name, is no extension).
std::string GUI_resultBasePath(const std::string& path);

/// The last error lines of a solver status file (lines with "ERROR", else its last
/// lines), at most maxLines, joined by line breaks; empty when the file cannot be read.
std::string GUI_statusFileErrors(const std::string& statusPath, int maxLines);
