#pragma once

#include <cstdio>
#include <string>

/// Value as text by an output string stream with its default settings (decimal integers;
/// doubles with 6 significant digits).
std::string toText(int value);
std::string toText(double value);

// Line writer of the lap-joint result output with its error text. The result-file manager
// opens and closes the file; lines written while no file is open are dropped.
class CC_FileIO {
 public:
  explicit CC_FileIO(const std::string& path) : filePath(path) {}
  // closes a file left open so that no handle leaks
  virtual ~CC_FileIO() { closeFile(); }
  CC_FileIO(const CC_FileIO&) = delete;
  CC_FileIO& operator=(const CC_FileIO&) = delete;

  virtual std::string getClassName() const { return "CC_FileIO"; }
  virtual bool isErrorOccured() const { return !errorText.empty(); }

  /// Opens filePath for writing (created or truncated); false when it cannot be opened, with
  /// "Could not open file" in errorText when reportOpenErrors is set.
  bool openFile();
  void closeFile();
  /// The text, then "\n"; nothing without an open file.
  void writeLine(const std::string& text);
  /// 35 '-' as one line.
  void writeSeparatorLine();

  std::string errorText;
  std::string filePath;
  std::FILE* file = nullptr;
  bool reportOpenErrors = false;
  std::string numberFormat = "%.12E";  ///< format of every number of a result row
};
