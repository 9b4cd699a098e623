#pragma once

// Small helpers of the dense matrix tests: temporary files and reference entries.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MBM_DenseMatrix.h"

namespace mbmtest {

// A path in the temp directory, unique per test, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string(info->test_suite_name()) + "_" + info->name() + "_" + tag + ".txt";
    for (char& c : name)
      if (c == '/') c = '_';
    path = (std::filesystem::temp_directory_path() / name).string();
    std::remove(path.c_str());
  }
  ~TempFile() { std::remove(path.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void write(const std::string& content) const {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  std::string read() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path;
};

// element (i, j) of a dense matrix through its storage
inline double at(const MBM_DenseMatrix& m, unsigned i, unsigned j) {
  return m.data[i + j * m.getLeadingDimension()];
}

// element (i, j) of op(M)
inline double opAt(const MBM_DenseMatrix& m, bool transposed, unsigned i, unsigned j) {
  return transposed ? at(m, j, i) : at(m, i, j);
}

// distinct entries of order one, different for each seed
inline void fillSequence(MBM_DenseMatrix& m, double seed) {
  for (unsigned j = 0; j < m.numCols; ++j)
    for (unsigned i = 0; i < m.numRows; ++i)
      m.data[i + j * m.getLeadingDimension()] = seed + 0.31 * i - 0.17 * j + 0.013 * i * j;
}

}  // namespace mbmtest
