#pragma once

#include <string>

#include "IO_FileIO.h"

/// The message sink of a run: echoes each message to the console and appends it to the status
/// file. The file is opened for appending, written and closed again for every message, so each
/// message is on disk before the next one is produced. A message that cannot be written into
/// the file (a full disk) is said once on the console, whatever the screen switch; an open
/// that fails is only recorded in the error text.
class IO_StatusOutput : public IO_FileIO {
 public:
  /// '\' in the path reads as '/'. Both switches start off.
  explicit IO_StatusOutput(const std::string& statusFilePath);

  std::string getClassName() const override { return "IO_StatusOutput"; }

  /// Prints message + "\n": on the console when the screen switch is on (bright red when it
  /// contains "ERROR", else bright blue when it contains "WARNING", colours only on a
  /// terminal), and into the status file when the file switch is on.
  void writeStatusMessage(const std::string& message);
  /// Appends text + "\n" to the status file only (file switch on), opened and closed around it.
  void writeStatusFileLine(const std::string& text);

  /// echo messages to the console
  bool screenOutput;
  /// append messages to the status file
  bool fileOutput;
  /// the console has been told that the status file could not be written
  bool writeFailureReported = false;

 private:
  // the text on the console, coloured by its words on a terminal
  void echo(const std::string& text);
  // writes text verbatim into the status file, opened for appending and closed again
  void appendToFile(const std::string& text);
};
