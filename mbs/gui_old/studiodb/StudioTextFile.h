#pragma once

// Text files of the studio: a checked write through a temporary file that replaces the target
// only when complete, and a line reader for model database files with bounded lines.
#include <cstdio>
#include <string>

/// fprintf for the model files: a "%f" or "%e" number whose text would not read back as the
/// same value (1e-9 with "%lf", 9.80665 with "%.3lf") is written in the shortest "%g" form
/// that does; "%d", "%i", "%u", "%s" and "%%" as fprintf writes them.
int StudioPrintf(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Writes into a temporary file beside the target; Commit checks every write and the close and
/// renames the temporary file over the target. Without a successful Commit the target is
/// untouched and the temporary file is removed.
class StudioFileWriter {
 public:
  explicit StudioFileWriter(const std::string& target);
  ~StudioFileWriter();
  StudioFileWriter(const StudioFileWriter&) = delete;
  StudioFileWriter& operator=(const StudioFileWriter&) = delete;

  /// Null when the temporary file could not be created.
  std::FILE* file() const { return file_; }
  bool Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

/// Lines of a text file: a trailing CR is dropped, a line keeps at most kMaxLine characters
/// (the rest is passed over and the line marked as cut), and one line can be put back.
class StudioLineReader {
 public:
  static constexpr std::size_t kMaxLine = 4095;

  explicit StudioLineReader(std::FILE* file) : file_(file) {}

  /// The next line; false at the end of the file.
  bool NextLine(std::string& line);
  void PutBack(const std::string& line);
  /// Number of the line last returned, from 1.
  int lineNumber() const { return lineNumber_; }
  bool lastLineCut() const { return lastCut_; }
  /// The last line returned held a NUL byte or another control character than a tab.
  bool lastLineBinary() const { return lastBinary_; }
  /// The last line returned ended at the end of the file, without a line feed.
  bool lastLineUnended() const { return lastUnended_; }

 private:
  std::FILE* file_;
  std::string putBack_;
  bool hasPutBack_ = false;
  bool putBackCut_ = false, putBackBinary_ = false, putBackUnended_ = false;
  bool lastCut_ = false, lastBinary_ = false, lastUnended_ = false;
  int lineNumber_ = 0;
};
