/*
 * Text and path work on a solver run's files: one function cuts a result path down to its base,
 * the other reads a status file once and picks the lines to show.
 */
#include "GUI_SolverFiles.h"

#include <deque>
#include <fstream>

std::string GUI_resultBasePath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  // For "runs/.srf" the slash is at 4 and the dot at 5, so the path comes back whole.
  if (dot == (slash == std::string::npos ? 0 : slash + 1)) return path;  // a hidden file's name
  return path.substr(0, dot);
}

std::string GUI_statusFileErrors(const std::string& statusPath, int maxLines) {
  std::ifstream in(statusPath);
  if (!in) return std::string();
  std::deque<std::string> errors, last;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("ERROR") != std::string::npos) {
      errors.push_back(line);
      if (static_cast<int>(errors.size()) > maxLines) errors.pop_front();
    }
    last.push_back(line);
    if (static_cast<int>(last.size()) > maxLines) last.pop_front();
  }
  // Both queues fill in one pass, since the absence of error lines is known only at the end.
  const std::deque<std::string>& shown = errors.empty() ? last : errors;
  std::string text;
  for (const std::string& l : shown) text += (text.empty() ? "" : "\n") + l;
  return text;
}
