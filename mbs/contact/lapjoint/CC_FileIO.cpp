/*
 * Turns numbers into text and writes lines through one C file handle; opening closes an earlier
 * handle first, and closing resets it to null, so a second close does nothing.
 */
#include "CC_FileIO.h"

#include <sstream>

std::string toText(int value) {
  std::ostringstream s;
  s << value;
  return s.str();
}

std::string toText(double value) {
  std::ostringstream s;
  s << value;
  return s.str();
}

bool CC_FileIO::openFile() {
  closeFile();
  file = std::fopen(filePath.c_str(), "w");
  if (!file && reportOpenErrors) errorText = "Could not open file";
  return file != nullptr;
}

void CC_FileIO::closeFile() {
  if (file) std::fclose(file);
  file = nullptr;
}

void CC_FileIO::writeLine(const std::string& text) {
  if (file) std::fprintf(file, "%s\n", text.c_str());
}

void CC_FileIO::writeSeparatorLine() { writeLine(std::string(35, '-')); }
