/*
 * Loads a tyre property file into parallel lists of names and values. Each required key starts in
 * missingKeys and leaves it once a usable number is found; what remains can take a default or is
 * reported. loadModel fixes the order: require, load, add defaults, warn, cache. Problems are
 * gathered as text and loading goes on, so the caller has to look at errorText and warningText.
 */
#include "TIR_TireParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "IO_DataModelBlock.h"
#include "IO_TirFileReader.h"

TIR_TireParameters::TIR_TireParameters(IO_DataModelBlock* block) : tyreBlock(block) {}

void TIR_TireParameters::requireKey(const std::string& key) {
  requiredKeys.push_back(key);
  missingKeys.push_back(key);
}

std::string TIR_TireParameters::tirPath(IO_DataModelBlock* block) {
  std::string path;
  block->getValue("Path2TirePar", &path);
  std::replace(path.begin(), path.end(), '\\', '/');
  // A leading slash or a drive letter such as "C:" counts as absolute. Otherwise directory
  // "C:\tyres" and path "data\a.tir" join to "C:/tyres/data/a.tir".
  const bool absolute = !path.empty() && (path[0] == '/' || (path.size() > 1 && path[1] == ':'));
  if (!path.empty() && !absolute && !block->directory.empty()) {
    std::string directory = block->directory;
    std::replace(directory.begin(), directory.end(), '\\', '/');
    path = directory + "/" + path;
  }
  return path;
}

void TIR_TireParameters::loadTirFile() {
  // only the lack of the path is this load's own error; other texts of the block are the
  // block owner's
  if (!tyreBlock->hasKey("Path2TirePar")) {
    // The returned path is dropped; the lookup is made for the message it leaves on the block.
    tirPath(tyreBlock);
    errorText += tyreBlock->errorString;
    return;
  }
  IO_TirFileReader reader(tirPath(tyreBlock));
  if (reader.isErrorOccured()) {
    errorText += reader.errorText;
    warningText += "WARNING: Tyre property file <" + reader.path + "> could not be read!\n";
    return;
  }
  fileLoaded = true;
  IO_DataModel* model = reader.getDataModel();
  for (int32_t b = 0; b < model->getNumOfBlocks(); ++b) {
    IO_DataModelBlock* block = model->getBlock(static_cast<uint32_t>(b));
    for (int32_t e = 0; e < block->numOfKeys; ++e) {
      const std::string& key = block->keys[e];
      // every value is converted; one that is no number leaves its message on the block
      double converted = 0.0;
      block->getDoubleValue(key, &converted);
      // Keys already filled are no longer in this list, so the first usable value of a key wins
      // and later repeats are ignored.
      auto missing = std::find(missingKeys.begin(), missingKeys.end(), key);
      if (missing == missingKeys.end()) {
        // another spelling of a required key counts where the file has no value of that key
        for (const auto& [required, other] : alternativeSpellings) {
          const std::string& text = block->values[e];
          char* end = nullptr;
          const double value = std::strtod(text.c_str(), &end);
          if (key == other && !text.empty() && end == text.c_str() + text.size() &&
              std::isfinite(value))
            spelledOtherwise.emplace_back(required, value);
        }
        continue;
      }
      const std::string& text = block->values[e];
      const char* begin = text.c_str();
      char* end = nullptr;
      const double value = std::strtod(begin, &end);
      // a required key counts only with a whole, finite number
      if (text.empty() || end != begin + text.size() || !std::isfinite(value)) {
        warningText.append("WARNING: In tyre property file <")
            .append(reader.path)
            .append(">, block <")
            .append(block->blockType)
            .append(">: value <")
            .append(text)
            .append("> of key <")
            .append(key)
            .append("> is not a number!\n");
        // The key stays in missingKeys, so a later block can still supply a number; badKeys only
        // prevents a second warning that it was not found.
        if (std::find(badKeys.begin(), badKeys.end(), key) == badKeys.end()) badKeys.push_back(key);
        continue;
      }
      missingKeys.erase(missing);
      addParameter(key, value);
    }
    if (!block->errorString.empty())
      errorText +=
          "ERROR: In TIR-file reader in Block " + block->blockType + "\n" + block->errorString;
  }
  // Done after all blocks, so the required spelling wins even if it comes later in the file. Of
  // several alternative values the first is taken, since its key is then no longer missing.
  for (const auto& [required, value] : spelledOtherwise) {
    auto missing = std::find(missingKeys.begin(), missingKeys.end(), required);
    if (missing == missingKeys.end()) continue;
    missingKeys.erase(missing);
    addParameter(required, value);
  }
}

// Does not check for duplicates; getParameter returns the earliest entry, so a later one of the
// same name has no effect there.
void TIR_TireParameters::addParameter(const std::string& name, double value) {
  parameterNames.push_back(name);
  parameterValues.push_back(value);
}

double TIR_TireParameters::getParameter(const std::string& name) const {
  for (std::size_t i = 0; i < parameterNames.size(); ++i)
    if (parameterNames[i] == name) return parameterValues[i];
  // An absent name cannot be told from a stored zero by this result.
  return 0.0;
}

void TIR_TireParameters::warnAboutMissingKeys() {
  for (const std::string& key : missingKeys) {
    // A key filled by a default is still in missingKeys, so the constants are searched as well;
    // this is why defaults must be added before the warnings.
    if (std::find(parameterNames.begin(), parameterNames.end(), key) != parameterNames.end() ||
        std::find(badKeys.begin(), badKeys.end(), key) != badKeys.end())
      continue;
    warningText += "WARNING: Key <" + key + "> not found in tyre property file <" +
                   tirPath(tyreBlock) + ">!\n";
  }
}

void TIR_TireParameters::loadModel(const char* const* keys, std::size_t numKeys,
                                   const Default* defaults, std::size_t numDefaults) {
  for (std::size_t i = 0; i < numKeys; ++i) requireKey(keys[i]);
  loadTirFile();
  // Only keys still missing get a default, so a value from the file is never overridden. A key
  // whose text was not a number is still missing and takes its default too.
  for (const std::string& key : missingKeys)
    for (std::size_t i = 0; i < numDefaults; ++i)
      if (key == defaults[i].key) addParameter(key, defaults[i].value);
  // Without a loaded file every key would be missing, and the read error already tells the cause.
  if (fileLoaded) warnAboutMissingKeys();
  // Each of these is 0.0 if neither the file nor the defaults supplied it.
  verticalStiffness = getParameter("VERTICAL_STIFFNESS");
  unloadedRadius = getParameter("UNLOADED_RADIUS");
  nominalLoad = getParameter("FNOMIN");
}
