/*
 * Joins an output directory and name into a base path, keeps a list of registered keys and
 * forwards status messages to a status output it owns. Both path parts get forward slashes at
 * construction, which the later join relies on.
 */
#include "IO_OutputManager.h"

#include <algorithm>

namespace {

std::string slashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

IO_OutputManager::IO_OutputManager(const std::string& directory, const std::string& name,
                                   const std::string& statusFilePath, bool screenOutput,
                                   bool fileOutput)
    : outputDirectory(slashPath(directory)),
      outputName(slashPath(name)),
      statusOutput(new IO_StatusOutput(statusFilePath)) {
  // "/" itself stays the root
  while (outputDirectory.size() > 1 && outputDirectory.back() == '/') outputDirectory.pop_back();
  statusOutput->screenOutput = screenOutput;
  statusOutput->fileOutput = fileOutput;
}

IO_OutputManager::~IO_OutputManager() { delete statusOutput; }

std::string IO_OutputManager::getOutputBase() const {
  // An empty directory adds no slash, as that would turn a relative name into one at the root.
  // Directory "out//" with name "run" gives "out/run".
  if (outputDirectory.empty()) return outputName;
  if (outputDirectory == "/") return "/" + outputName;
  return outputDirectory + "/" + outputName;
}

bool IO_OutputManager::isKeyRegistered(const std::string& key) const {
  return std::find(registeredKeys.begin(), registeredKeys.end(), key) != registeredKeys.end();
}

// A repeated key is stored again, which does not change the lookup's answer.
void IO_OutputManager::registerKey(const std::string& key) { registeredKeys.push_back(key); }

void IO_OutputManager::writeStatusMessage(const std::string& message) {
  statusOutput->writeStatusMessage(message);
}
