#pragma once

#include <string>

#include "IO_BlockTypeFileReader.h"

/// Reads a tyre property file into the reader's data model: one block per [SECTION], keyed by
/// the section name, with its key = value lines as texts. "$" starts a comment and cuts a
/// value; quotes stay in values; lines without "=" inside a section are dropped. Blocks after an
/// MDI_HEADER section carry its FILE_VERSION as file version.
class IO_TirFileReader : public IO_BlockTypeFileReader {
 public:
  explicit IO_TirFileReader(const std::string& path);
  std::string getClassName() const override { return "IO_TirFileReader"; }
};
