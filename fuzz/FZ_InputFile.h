#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TV_TempDir.h"

// The fuzz input written as the file name in a temporary folder of this process, which is
// removed at exit; readers that take a path read it from there.
inline std::string fuzzInputFile(const uint8_t* data, size_t size, const std::string& name) {
  static tvtest::TempDir dir;
  return dir.write(name, std::string(reinterpret_cast<const char*>(data), size));
}
