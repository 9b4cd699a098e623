#include "IO_TvsFileReader.h"

#include <cstddef>
#include <utility>

#include "IO_TextFunctions.h"

namespace {

// Cuts the text at the first "%" and trims it again.
void cutAtComment(std::string& text) {
  std::string::size_type marker = text.find('%');
  if (marker == std::string::npos) return;
  text.erase(marker);
  trimBlanks(text);
}

// Key that names a block of the type, besides "Label"; empty when only "Label" does.
std::string nameKeyOf(const std::string& type) {
  if (type == "Body") return "BodyName";
  if (type == "Measure") return "MeasureName";
  return std::string();
}

// True when the line reads as "<known block type> <sub-name>" and holds no "=".
bool isBlockHeader(const std::string& line) {
  static const char* const types[] = {"Header",     "Body",  "Measure",    "DataObject", "Force",
                                      "Constraint", "Actor", "Simulation", "Solver"};
  if (line.find('=') != std::string::npos) return false;
  std::string type;
  std::string subName;
  if (!splitAtDelimiter(line, ' ', &type, &subName)) return false;
  cutAtComment(subName);
  if (subName.empty()) return false;
  for (const char* known : types)
    if (type == known) return true;
  return false;
}

// Position of the value of the first pair whose key is one of the two, among the key/value
// tokens (which start at index 2); 0 when no pair matches.
std::size_t findValue(const std::vector<std::string>& tokens, const std::string& key,
                      const std::string& otherKey) {
  for (std::size_t i = 2; i + 1 < tokens.size(); i += 2)
    if (tokens[i] == otherKey || (!key.empty() && tokens[i] == key)) return i + 1;
  return 0;
}

}  // namespace

std::string tvsIdentifierKey(const std::string& type) {
  if (type == "Body") return "BodyID";
  if (type == "Measure") return "MeasureID";
  if (type == "DataObject") return "VisualizationID";
  if (type == "Force") return "ForceID";
  if (type == "Constraint") return "ConstraintID";
  if (type == "Actor") return "ActorID";
  return std::string();
}

IO_TvsFileReader::IO_TvsFileReader(const std::string& p) : IO_BlockTypeFileReader(p) {
  commentMarker = "%";
  endOfBlockMarker = "End";
  if (!openFileToRead()) return;
  readBlocks();
  if (isOpen) closeFile();
}

void IO_TvsFileReader::readBlocks() {
  std::string fileVersion = "undef";
  // end of file met by the last read; a read error counts as the end too
  bool atEnd = false;
  std::string header;
  while (errorText.empty()) {
    if (atEnd) return;
    atEnd = !readTrimmedLine();
    lineTokens.clear();
    bool inBlock = false;
    for (;;) {
      if (!inBlock) {
        if (!isCommentLine()) {
          // header: type and sub-name at the first blank; none gives both empty
          std::string type;
          std::string subName;
          splitAtDelimiter(currentLine, ' ', &type, &subName);
          cutAtComment(subName);
          lineTokens.push_back(std::move(type));
          lineTokens.push_back(std::move(subName));
          header = currentLine;
          inBlock = true;
        }
      } else {
        if (isEndOfBlockLine()) break;
        // a missing end line must not let this block swallow the next one
        if (isBlockHeader(currentLine)) {
          appendErrorString("ERROR: Block <" + header + "> has no end line: line number " +
                            int2String(lineNumber) + " reads as the header of block <" +
                            currentLine + ">!\n");
          return;
        }
        if (!isCommentLine()) {
          std::string key;
          std::string value;
          if (splitAtDelimiter(currentLine, '=', &key, &value)) {
            cutAtComment(value);
            lineTokens.push_back(std::move(key));
            lineTokens.push_back(std::move(value));
          }
        }
      }
      if (atEnd) {
        if (inBlock) break;
        return;
      }
      atEnd = !readTrimmedLine();
    }
    if (!isEndOfBlockLine()) {
      appendErrorString("ERROR: Could not find end of block. Error in line number " +
                        int2String(lineNumber) + "\n");
      return;
    }
    closeBlock(fileVersion);
  }
}

void IO_TvsFileReader::closeBlock(std::string& fileVersion) {
  const std::string type = lineTokens[0];
  // the name and identifier pairs become the block's name and identifier, not pairs; the two
  // key sets are apart, so the two positions differ
  const std::size_t nameAt = findValue(lineTokens, nameKeyOf(type), "Label");
  const std::size_t uuidAt = findValue(lineTokens, tvsIdentifierKey(type), "uuid");
  IO_DataModelBlock* block = new IO_DataModelBlock(
      type, uuidAt > 0 ? lineTokens[uuidAt] : std::string(),
      nameAt > 0 ? lineTokens[nameAt] : std::string(), lineNumber, modelDirectory);
  block->setSubName(std::move(lineTokens[1]));
  const std::size_t pairs =
      (lineTokens.size() - 2) / 2 - (nameAt > 0 ? 1 : 0) - (uuidAt > 0 ? 1 : 0);
  block->keys.reserve(pairs);
  block->values.reserve(pairs);
  for (std::size_t i = 2; i + 1 < lineTokens.size(); i += 2)
    if (i + 1 != nameAt && i + 1 != uuidAt)
      block->addKeyValue(std::move(lineTokens[i]), std::move(lineTokens[i + 1]));
  if (type == "Header") {
    // a missing key leaves the version as it was and marks the Header block
    block->getValue("FileVersion", &fileVersion, IO_STRING);
  } else {
    block->fileVersion = fileVersion;
  }
  dataModel->addBlock(block);
  lineTokens.clear();
}
