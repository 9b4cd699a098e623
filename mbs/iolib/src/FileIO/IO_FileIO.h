#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Base of the line-oriented text file readers and writers: one C stream, the path and its
// directory, the current line and a line counter for readers, and an error text that collects
// failures. Both '/' and '\' separate path parts. Lines are read whole, NUL bytes included; a
// trailing '\r' is dropped, so CRLF files read like LF files. Nothing throws.
class IO_FileIO {
 public:
  explicit IO_FileIO(const std::string& path);
  /// Closes a stream left open, so that no handle leaks and buffered text is written.
  virtual ~IO_FileIO();
  IO_FileIO(const IO_FileIO&) = delete;
  IO_FileIO& operator=(const IO_FileIO&) = delete;

  virtual std::string getClassName() const { return "IO_FileIO"; }
  virtual bool isErrorOccured() const { return !errorText.empty(); }

  /// Appends the text unchanged to the error text.
  void appendErrorString(const std::string& text);
  /// True when the path has a file status; otherwise false and an error text.
  bool checkFileExists();
  /// Open in text mode "r", "w" or "a"; on failure false and
  /// "ERROR: Could not open file : <path>\n" in the error text.
  bool openFileToRead();
  bool openFileToWrite();
  bool openFileToAppend();
  /// False when not open or when closing fails. After every close of an open file the stream
  /// handle is null and the file counts as closed; a failed close (text that could not be
  /// written) appends "ERROR: Could not close file : <path> (<reason>)\n".
  bool closeFile();
  /// Reads the next line, without its newline, into currentLine and counts it. False at the end
  /// of the file, with the characters read before it in currentLine. A read that fails (a
  /// directory, an I/O error) ends the line as the end of the file does and appends, once per
  /// open, "ERROR: Could not read file : <path> (<reason>)\n".
  bool readLine();
  /// Writes the text and "\n"; does nothing when no stream is open.
  void writeLine(const std::string& text);

  bool isOpen = false;
  std::string currentLine;
  std::string path;
  /// The path up to, not including, its last '/' or '\'; empty when it has none.
  std::string directory;
  /// Lines read since construction or the last openFileToRead.
  int32_t lineNumber = 0;
  std::string errorText;
  std::FILE* file = nullptr;

 private:
  bool openFile(const char* mode);
  bool readErrorReported = false;
  // getline's buffer, kept from line to line
  char* lineBuffer = nullptr;
  std::size_t lineBufferSize = 0;
};

// Number and text I/O on any open C stream, in the "C" locale. A null stream reads and writes
// nothing (the read and formatted write then answer 0).

/// One "%lf" read; returns the count of converted fields (or EOF).
int readDoubleFromFile(std::FILE* stream, double* value);
/// Writes the number with "%.12E".
void writeDoubleToFile(std::FILE* stream, double value);
/// printf-style write; returns the character count.
int writeFormatted(std::FILE* stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void writeBlank(std::FILE* stream);
void writeNewLine(std::FILE* stream);
/// Writes the text with "%s".
void writeString(std::FILE* stream, const std::string& text);
