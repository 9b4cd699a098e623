/*
 * Writes text files through a temporary that replaces the target only on commit, reads lines with
 * a length cap and one line of put-back, and prints numbers without losing their value. A writer
 * must be committed after the last write; otherwise its destructor removes the temporary and the
 * target stays untouched. The reader keeps flags about the last line, which travel with a line
 * that is put back.
 */
#include "StudioTextFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The process's file mode creation mask, read without setting it (umask() would change it for
// every thread for a moment); 022 where the kernel does not report it.
mode_t currentUmask() {
  // With mask 022 the constructor below gives the new file mode 0644.
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof(line), status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(status);
  }
  return mask;
}

}  // namespace

StudioFileWriter::StudioFileWriter(const std::string& target) : target_(target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // The temporary sits in the target's own directory, because rename cannot move a file across
  // file systems. For "a/b.txt" the pattern is "a/.b.txt.XXXXXX", and mkstemp replaces the X's in
  // place.
  std::string pattern = directory + "." + base + ".XXXXXX";
  const int descriptor = mkstemp(&pattern[0]);
  if (descriptor < 0) return;
  temporary_ = pattern;
  // the new file gets the usual mode of a created file
  fchmod(descriptor, 0666 & ~currentUmask());
  file_ = fdopen(descriptor, "w");
  if (file_ == nullptr) {
    close(descriptor);
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

StudioFileWriter::~StudioFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
  // The name is empty after a successful commit, so this removes just the leftovers of a failed or
  // omitted one.
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool StudioFileWriter::Commit() {
  if (file_ == nullptr) return false;
  bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  // The data must reach the disk before the rename makes it visible under the target name. Calling
  // fsync and fclose ahead of "&& ok" runs them even after an earlier error, so the stream is
  // closed in any case.
  ok = fsync(fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    return true;
  }
  return false;
}

bool StudioLineReader::NextLine(std::string& line) {
  // A put-back line returns with its own flags and does not advance lineNumber_ a second time.
  if (hasPutBack_) {
    hasPutBack_ = false;
    line = putBack_;
    lastCut_ = putBackCut_;
    lastBinary_ = putBackBinary_;
    lastUnended_ = putBackUnended_;
    return true;
  }
  line.clear();
  lastCut_ = false;
  lastBinary_ = false;
  lastUnended_ = false;
  int c = std::getc(file_);
  if (c == EOF) return false;
  std::size_t length = 0;
  for (; c != EOF && c != '\n'; c = std::getc(file_), ++length) {
    // Characters past kMaxLine are consumed but not stored, so the next call starts at the next
    // line. A carriage return there does not count as a cut, since it may belong to the line
    // ending.
    if (length < kMaxLine) {
      line.push_back(static_cast<char>(c));
      if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) lastBinary_ = true;
    } else if (c != '\r') {
      lastCut_ = true;
    }
  }
  lastUnended_ = c == EOF;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++lineNumber_;
  return true;
}

void StudioLineReader::PutBack(const std::string& line) {
  // There is one slot: a second call before NextLine replaces the line held. The flags saved are
  // those of the last line read.
  putBack_ = line;
  putBackCut_ = lastCut_;
  putBackBinary_ = lastBinary_;
  putBackUnended_ = lastUnended_;
  hasPutBack_ = true;
}

namespace {

// the shortest "%.*g" text of v that reads back as v
std::string roundTripText(double v) {
  char text[40];
  // 15 digits are enough for 0.1, whereas 1.0/3 needs 16; 17 digits identify any finite double.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof(text), "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

}  // namespace

int StudioPrintf(std::FILE* file, const char* format, ...) {
  std::string out;
  std::va_list args;
  va_start(args, format);
  char text[512];
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    // one conversion: flags, width, precision, length, type
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    while (*p != '\0' && std::strchr("-+ #0123456789.*hlLjzt", *p) != nullptr) ++p;
    if (*p == '\0') break;
    const char type = *p++;
    const std::string spec(start, p);
    // NOLINTBEGIN(bugprone-branch-clone): the branches read arguments of different types
    if (std::strchr("fFeEgG", type) != nullptr) {
      // Each branch must take exactly the type the caller passed, or the arguments after it are
      // read wrongly.
      const double v = va_arg(args, double);
      std::snprintf(text, sizeof(text), spec.c_str(), v);
      // a fixed or exponent text that loses the value is written in full
      if (std::isfinite(v) && std::strtod(text, nullptr) != v) {
        out += roundTripText(v);
        continue;
      }
    } else if (type == 's') {
      // Strings bypass the 512-byte buffer, so long ones are not cut; width and precision are not
      // applied.
      out += va_arg(args, const char*);
      continue;
    } else if (std::strchr("di", type) != nullptr) {
      if (spec.find('l') != std::string::npos)
        std::snprintf(text, sizeof(text), spec.c_str(), va_arg(args, long));
      else
        std::snprintf(text, sizeof(text), spec.c_str(), va_arg(args, int));
    } else if (std::strchr("uxXo", type) != nullptr) {
      if (spec.find('l') != std::string::npos)
        std::snprintf(text, sizeof(text), spec.c_str(), va_arg(args, unsigned long));
      else
        std::snprintf(text, sizeof(text), spec.c_str(), va_arg(args, unsigned));
    } else if (type == 'c') {
      std::snprintf(text, sizeof(text), spec.c_str(), va_arg(args, int));
    } else {
      text[0] = '\0';
    }
    // NOLINTEND(bugprone-branch-clone)
    out += text;
  }
  va_end(args);
  // The text goes out in one call, and the result is its length in bytes or -1 on a write error.
  return std::fputs(out.c_str(), file) < 0 ? -1 : static_cast<int>(out.size());
}
