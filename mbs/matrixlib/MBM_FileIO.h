#pragma once

#include <cstdio>
#include <string>

// Holder of one matrix-library text file: its path, the open file and the number format of a
// written value ("%22.15e"). Numbers are read and written in the "C" locale whatever the
// process locale is. The operation that opens the file closes it; the destructor closes a file
// left open so that no handle leaks.
class MBM_FileIO {
 public:
  explicit MBM_FileIO(const std::string& path);
  virtual ~MBM_FileIO() { closeFile(); }
  MBM_FileIO(const MBM_FileIO&) = delete;
  MBM_FileIO& operator=(const MBM_FileIO&) = delete;

  virtual std::string getClassName() const { return "MBM_FileIO"; }
  virtual bool isErrorOccured() const { return !errorText.empty(); }

  // Opens the path for reading; true when the file is open.
  bool openFileToRead();
  // Reads one white-space separated number like "%lf"; false (value unchanged) when none is left.
  bool readNumber(double& value);
  // Reads one number and truncates it toward zero; false when none is left or it is out of
  // the range of long long.
  bool readCount(long long& value);
  // Upper bound of the numbers left in the open file after the current position (each takes a
  // character and a separator); -1 when the file's size cannot be told.
  long long remainingNumberCapacity();
  void closeFile();

  std::string errorText;
  std::string path;
  std::FILE* file = nullptr;
  std::string numberFormat;
};

class MBM_DenseVectorIO : public MBM_FileIO {
 public:
  using MBM_FileIO::MBM_FileIO;
  std::string getClassName() const override { return "MBM_DenseVectorIO"; }
};

class MBM_DenseMatrixIO : public MBM_FileIO {
 public:
  using MBM_FileIO::MBM_FileIO;
  std::string getClassName() const override { return "MBM_DenseMatrixIO"; }
};

class MBM_SparseMatrixIO : public MBM_FileIO {
 public:
  using MBM_FileIO::MBM_FileIO;
  std::string getClassName() const override { return "MBM_SparseMatrixIO"; }
};

// The path with every backslash turned into '/', so that paths written on Windows open here.
std::string MBM_nativePath(const std::string& path);

// Formats one double with a printf format in the "C" locale.
std::string MBM_formatNumber(const char* format, double value);
