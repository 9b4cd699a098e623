/*
 * Splits the path into model name and directory once, at construction, and supplies the line tests
 * and trimmed reads on which derived readers build their block loops. The line tests depend on
 * markers that the derived class sets.
 */
#include "IO_BlockTypeFileReader.h"

#include <algorithm>

#include "IO_TextFunctions.h"

IO_BlockTypeFileReader::IO_BlockTypeFileReader(const std::string& p) : IO_FileIO(p) {
  // name: after the last separator, up to the last dot when that dot follows it
  std::string::size_type separator = path.find_last_of("/\\");
  std::string::size_type dot = path.find_last_of('.');
  std::string::size_type nameStart = separator == std::string::npos ? 0 : separator + 1;
  // A dot in a directory starts no extension: "runs.v2/car" gives the name "car", and
  // "runs/car.v2.tvs" gives "car.v2".
  bool dotInName = dot != std::string::npos && (separator == std::string::npos || dot > separator);
  std::string::size_type nameEnd = dotInName ? dot : path.size();
  modelName = path.substr(nameStart, nameEnd - nameStart);
  if (separator != std::string::npos) modelDirectory = path.substr(0, separator);
  std::replace(modelDirectory.begin(), modelDirectory.end(), '\\', '/');
  dataModel = new IO_DataModel(modelName, modelDirectory);
}

IO_BlockTypeFileReader::~IO_BlockTypeFileReader() {
  if (isOpen) closeFile();
  delete dataModel;
}

bool IO_BlockTypeFileReader::findSubstring(const std::string& text, const std::string& pattern,
                                           std::size_t* position) {
  std::string::size_type found = text.find(pattern);
  if (found == std::string::npos) return false;
  if (position) *position = found;
  return true;
}

// compare clips to the line's length, so a line shorter than the marker simply differs.
bool IO_BlockTypeFileReader::isEndOfBlockLine() const {
  return currentLine.compare(0, endOfBlockMarker.size(), endOfBlockMarker) == 0;
}

bool IO_BlockTypeFileReader::isCommentLine() const {
  // an empty line holds no marker but an empty one
  return currentLine.compare(0, commentMarker.size(), commentMarker) == 0 || currentLine.empty();
}

// Trims even when the read reports the end, because callers still process that last line.
bool IO_BlockTypeFileReader::readTrimmedLine() {
  bool more = readLine();
  trimBlanks(currentLine);
  return more;
}
