#pragma once

#include <string>
#include <vector>

#include "IO_StatusOutput.h"

/// What a run writes besides its results: the output directory and name (the base of every
/// result file), the registry of output keys already written in this run, and the status
/// output that receives every message. Made by the driver; the model and the solvers keep a
/// pointer to it, so it outlives them.
class IO_OutputManager {
 public:
  /// '/' and '\' separate path parts in both texts; a trailing separator of the directory is
  /// dropped. The status output is created on statusFilePath with the two switches given.
  IO_OutputManager(const std::string& outputDirectory, const std::string& outputName,
                   const std::string& statusFilePath, bool screenOutput, bool fileOutput);
  IO_OutputManager(const IO_OutputManager&) = delete;
  IO_OutputManager& operator=(const IO_OutputManager&) = delete;
  virtual ~IO_OutputManager();

  virtual std::string getClassName() const { return "IO_OutputManager"; }

  /// directory + "/" + name; the name alone when the directory is empty.
  std::string getOutputBase() const;
  /// Exact, case-sensitive comparison with every registered key.
  bool isKeyRegistered(const std::string& key) const;
  /// Appends the key, also when it is registered already.
  void registerKey(const std::string& key);

  /// Passes the message to the status output.
  void writeStatusMessage(const std::string& message);

  std::string outputDirectory;
  std::string outputName;
  std::vector<std::string> registeredKeys;
  /// owned
  IO_StatusOutput* statusOutput;
};
