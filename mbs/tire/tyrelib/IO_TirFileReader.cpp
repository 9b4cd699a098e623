/*
 * Parses a whole tyre property file during construction, so the data model or the error text can
 * be read right afterwards. The loop keeps one block open at a time; a section header hands it to
 * the data model and opens the next. The version read from MDI_HEADER is carried along and stamped
 * on the blocks closed after it.
 */
#include "IO_TirFileReader.h"

#include "IO_DataModelBlock.h"

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string sectionName(const std::string& line) {
  const std::size_t open = line.find('[');
  if (open == std::string::npos) return std::string();
  const std::size_t close = line.find(']', open + 1);
  if (close == std::string::npos) return trimmed(line.substr(0, open));
  return trimmed(line.substr(open + 1, close - open - 1));
}

}  // namespace

IO_TirFileReader::IO_TirFileReader(const std::string& path) : IO_BlockTypeFileReader(path) {
  commentMarker = "$";
  endOfBlockMarker = "[";
  if (!openFileToRead()) return;
  lineNumber = 0;
  std::string fileVersion = "undef";
  IO_DataModelBlock* block = nullptr;

  auto closeBlock = [&]() {
    if (!block) return;
    block->lineNumber = static_cast<uint32_t>(lineNumber);
    if (block->blockType == "MDI_HEADER") {
      block->getValue("FILE_VERSION", &fileVersion);
    } else {
      block->fileVersion = fileVersion;
    }
    dataModel->addBlock(block);
    // Null means that no block is open, so a further closeBlock does nothing.
    block = nullptr;
  };

  for (;;) {
    const bool more = readTrimmedLine();
    const std::string& line = currentLine;
    if (!line.empty() && line[0] != '$') {
      if (!block || line[0] == '[') {
        closeBlock();
        block = new IO_DataModelBlock(sectionName(line), "noUUID", "", lineNumber, "");
        block->subName = "-";
      } else {
        const std::size_t equal = line.find('=');
        if (equal != std::string::npos) {
          std::string value = trimmed(line.substr(equal + 1));
          const std::size_t comment = value.find('$');
          // A value such as "205 $ width" becomes "205"; the second trim removes the blank left
          // before the marker.
          if (comment != std::string::npos) value = trimmed(value.substr(0, comment));
          block->addKeyValue(trimmed(line.substr(0, equal)), value);
        }
      }
    }
    // Tested after the line is handled, so text delivered together with the end of the file still
    // counts.
    if (!more || !errorText.empty()) break;
  }
  // The last section has no header after it to close it.
  closeBlock();
  closeFile();
}
