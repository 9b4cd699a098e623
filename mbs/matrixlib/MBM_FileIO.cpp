/*
 * Reads numbers from text files one token at a time and formats them, independent of the process
 * locale. A file must be opened before reading; without an open file the read calls report
 * failure.
 */
#include "MBM_FileIO.h"

#include <locale.h>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {
locale_t cLocale() {
  // Created on first use and then kept for the rest of the run.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}
}  // namespace

MBM_FileIO::MBM_FileIO(const std::string& p) : path(p) {
  numberFormat = std::string("%") + std::to_string(22) + "." + std::to_string(15) + "e";
}

bool MBM_FileIO::openFileToRead() {
  // Reopening drops the earlier handle and starts again at the beginning of the file.
  closeFile();
  file = std::fopen(MBM_nativePath(path).c_str(), "r");
  return file != nullptr;
}

bool MBM_FileIO::readNumber(double& value) {
  if (!file) return false;
  int c;
  do {
    c = std::fgetc(file);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  std::string token;
  while (c != EOF && !std::isspace(c)) {
    // Characters past 512 are dropped but still consumed, so the next read starts at the next
    // token.
    if (token.size() < 512) token.push_back(static_cast<char>(c));
    c = std::fgetc(file);
  }
  // the longest prefix that is a number counts, as with "%lf"
  char* end = nullptr;
  double parsed = strtod_l(token.c_str(), &end, cLocale());
  if (end == token.c_str()) return false;
  value = parsed;
  return true;
}

bool MBM_FileIO::readCount(long long& value) {
  double number = 0.0;
  if (!readNumber(number)) return false;
  // The limit lies below 2^63, about 9.22e18, so the cast cannot overflow.
  if (!std::isfinite(number) || std::fabs(number) > 9.0e18) return false;
  value = static_cast<long long>(number);
  return true;
}

long long MBM_FileIO::remainingNumberCapacity() {
  if (!file) return -1;
  off_t position = ftello(file);
  if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file);
  if (fseeko(file, position, SEEK_SET) != 0 || end < position) return -1;
  // With 5 bytes left, as in 1 2 3, the bound is (5 + 1) / 2 = 3.
  return (static_cast<long long>(end - position) + 1) / 2;
}

void MBM_FileIO::closeFile() {
  if (file) std::fclose(file);
  file = nullptr;
}

std::string MBM_nativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::string MBM_formatNumber(const char* format, double value) {
  // uselocale switches only the calling thread, and the previous locale is put back below.
  locale_t old = uselocale(cLocale());
  char buffer[64];
  // Output longer than 63 characters is cut.
  std::snprintf(buffer, sizeof buffer, format, value);
  uselocale(old);
  return buffer;
}
