/*
 * Turns each message into one newline-terminated text and hands it to two sinks with separate
 * switches. The file side reports its own write failure through echo() directly, so the report
 * ignores the screen switch and cannot lead back into the failing file.
 */
#include "IO_StatusOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string slashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

const char* const kRed = "\x1b[91m";
const char* const kBlue = "\x1b[94m";
const char* const kReset = "\x1b[0m";

}  // namespace

IO_StatusOutput::IO_StatusOutput(const std::string& statusFilePath)
    : IO_FileIO(slashPath(statusFilePath)), screenOutput(false), fileOutput(false) {}

void IO_StatusOutput::writeStatusMessage(const std::string& message) {
  const std::string text = message + "\n";
  if (screenOutput) echo(text);
  if (fileOutput) appendToFile(text);
}

void IO_StatusOutput::writeStatusFileLine(const std::string& text) {
  if (fileOutput) appendToFile(text + "\n");
}

void IO_StatusOutput::echo(const std::string& text) {
  const char* colour = nullptr;
  if (text.find("ERROR") != std::string::npos)
    colour = kRed;
  else if (text.find("WARNING") != std::string::npos)
    colour = kBlue;
  // colour codes only for a terminal; the text itself is data, never a format
  if (colour != nullptr && isatty(fileno(stdout)) == 1) {
    std::fputs(colour, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputs(kReset, stdout);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  // Output to a pipe or file is block-buffered; without the flush a message would show late, or be
  // lost if the process crashes.
  std::fflush(stdout);
}

void IO_StatusOutput::appendToFile(const std::string& text) {
  if (!isOpen && !openFileToAppend()) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // the close writes the buffer: a full disk shows here
  const bool closed = closeFile();
  if ((written && closed) || writeFailureReported) return;
  // Set before the report and not cleared here, so later failures stay silent even after a
  // successful write in between.
  writeFailureReported = true;
  echo("WARNING: Status file <" + path + "> could not be written!\n");
}
