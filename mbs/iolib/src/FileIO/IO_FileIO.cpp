#include "IO_FileIO.h"

#include <sys/stat.h>

#include <locale.h>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches the calling thread to the "C" locale for the lifetime of the object.
class CLocaleScope {
 public:
  CLocaleScope() : previous(uselocale(cLocale())) {}
  ~CLocaleScope() { uselocale(previous); }

 private:
  locale_t previous;
};

// " (<system text>)" for an error number; empty for 0.
std::string reasonText(int error) {
  if (error == 0) return std::string();
  return std::string(" (") + std::strerror(error) + ")";
}

}  // namespace

IO_FileIO::IO_FileIO(const std::string& p) : path(p) {
  std::string::size_type last = path.find_last_of("/\\");
  if (last != std::string::npos) directory = path.substr(0, last);
}

IO_FileIO::~IO_FileIO() {
  if (file) std::fclose(file);
  std::free(lineBuffer);
}

void IO_FileIO::appendErrorString(const std::string& text) { errorText += text; }

bool IO_FileIO::checkFileExists() {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return true;
  // a path through a plain file does not exist either
  if (errno == ENOENT || errno == ENOTDIR)
    appendErrorString("File " + path + " not found.\n");
  else if (errno == EINVAL)
    appendErrorString("Invalid parameter to _stat.\n");
  else
    appendErrorString("Unexpected error in _stat.\n");
  return false;
}

bool IO_FileIO::openFile(const char* mode) {
  std::FILE* opened = std::fopen(path.c_str(), mode);
  if (!opened) {
    appendErrorString("ERROR: Could not open file : " + path + "\n");
    return false;
  }
  // a stream still held from an earlier open is not leaked
  if (file) std::fclose(file);
  file = opened;
  isOpen = true;
  readErrorReported = false;
  return true;
}

bool IO_FileIO::openFileToRead() {
  if (!openFile("r")) return false;
  currentLine.clear();
  lineNumber = 0;
  return true;
}

bool IO_FileIO::openFileToWrite() { return openFile("w"); }

bool IO_FileIO::openFileToAppend() { return openFile("a"); }

bool IO_FileIO::closeFile() {
  if (!isOpen || !file) return false;
  errno = 0;
  const int result = std::fclose(file);
  const int reason = errno;
  // the stream is gone even when fclose reports a failure (buffered text not written)
  file = nullptr;
  isOpen = false;
  if (result == 0) return true;
  appendErrorString("ERROR: Could not close file : " + path + reasonText(reason) + "\n");
  return false;
}

bool IO_FileIO::readLine() {
  currentLine.clear();
  if (!file) return false;
  // a read that succeeds leaves errno as it is; getline hands over what it read before the end
  // of the file or a failed read
  errno = 0;
  const ssize_t length = getline(&lineBuffer, &lineBufferSize, file);
  bool lineEnded = false;
  if (length > 0) {
    const std::size_t count = static_cast<std::size_t>(length);
    lineEnded = lineBuffer[count - 1] == '\n';
    currentLine.assign(lineBuffer, lineEnded ? count - 1 : count);
  }
  // a failed read (a directory, an I/O error) is not the end of the file
  if (!lineEnded && std::ferror(file) && !readErrorReported) {
    appendErrorString("ERROR: Could not read file : " + path + reasonText(errno) + "\n");
    readErrorReported = true;
  }
  if (!currentLine.empty() && currentLine.back() == '\r') currentLine.pop_back();
  ++lineNumber;
  return lineEnded;
}

void IO_FileIO::writeLine(const std::string& text) {
  if (!file) return;
  std::fprintf(file, "%s", text.c_str());
  std::fprintf(file, "\n");
}

int readDoubleFromFile(std::FILE* stream, double* value) {
  if (!stream || !value) return 0;
  CLocaleScope scope;
  return std::fscanf(stream, "%lf", value);
}

void writeDoubleToFile(std::FILE* stream, double value) {
  if (!stream) return;
  // the characters of "%.12E": to_chars writes what printf writes in the "C" locale, in lower
  // case, without printf's format parsing (result files are mostly these numbers)
  char text[32];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 12);
  for (char* c = text; c != end.ptr; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  std::fwrite(text, 1, static_cast<std::size_t>(end.ptr - text), stream);
}

int writeFormatted(std::FILE* stream, const char* format, ...) {
  if (!stream || !format) return 0;
  CLocaleScope scope;
  va_list args;
  va_start(args, format);
  int count = std::vfprintf(stream, format, args);
  va_end(args);
  return count;
}

void writeBlank(std::FILE* stream) {
  if (stream) std::fprintf(stream, " ");
}

void writeNewLine(std::FILE* stream) {
  if (stream) std::fprintf(stream, "\n");
}

void writeString(std::FILE* stream, const std::string& text) {
  if (stream) std::fprintf(stream, "%s", text.c_str());
}
