#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "IO_DataModelBlock.h"

inline std::string tyreDataPath(const std::string& file) {
  const char* dir = std::getenv("TALVERO_TEST_DATA");
  return std::string(dir ? dir : "test/data") + "/" + file;
}

/// A tyre block naming the property file, lengths in metres, no slip relaxation.
inline std::unique_ptr<IO_DataModelBlock> tyreBlock(const std::string& tirPath) {
  auto block = std::make_unique<IO_DataModelBlock>("Force", "1", "tyre", "");
  block->addKeyValue("Path2TirePar", tirPath);
  block->addKeyValue("UnitSystem", "meter");
  block->addKeyValue("TimeConstantSlipStates", "0");
  return block;
}
