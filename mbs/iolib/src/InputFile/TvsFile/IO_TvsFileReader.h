#pragma once

#include <string>

#include "IO_BlockTypeFileReader.h"

/// Reads a solver-input file (.tvs) into the reader's data model, all in the constructor.
/// Lines are trimmed; empty lines and lines beginning with "%" are comments; outside a block a
/// line is a header "<type> <sub-name>"; inside, a line beginning with "End" closes the block
/// and "key = value" lines give its pairs, values cut at "%". Failures (file not opened or
/// not read, file ended inside a block, a line inside a block that reads as the header of
/// another block, "<known type> <sub-name>" without "=") are reported in the error text only;
/// reading stops at the first.
/// Key that identifies a block of the type besides "uuid" ("BodyID" for "Body", ...); empty for
/// a type that only "uuid" identifies.
std::string tvsIdentifierKey(const std::string& type);

class IO_TvsFileReader : public IO_BlockTypeFileReader {
 public:
  explicit IO_TvsFileReader(const std::string& path);

  std::string getClassName() const override { return "IO_TvsFileReader"; }

 private:
  void readBlocks();
  void closeBlock(std::string& fileVersion);
};
