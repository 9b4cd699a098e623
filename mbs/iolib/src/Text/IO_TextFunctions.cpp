#include "IO_TextFunctions.h"

#include <locale>
#include <sstream>

void trimBlanks(std::string& text) {
  const char* blanks = " \t";
  std::string::size_type first = text.find_first_not_of(blanks);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  std::string::size_type last = text.find_last_not_of(blanks);
  text = text.substr(first, last - first + 1);
  if (text == "\n") text.clear();
}

std::string int2String(int32_t value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string double2String(double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

void string2Double(const std::string& text, double* value) {
  if (!value) return;
  std::stringstream stream;
  stream.imbue(std::locale::classic());
  stream << text;
  stream >> *value;
}

void string2Number(const std::string& text, uint32_t* value) {
  if (!value) return;
  std::stringstream stream;
  stream.imbue(std::locale::classic());
  stream << text;
  stream >> *value;
}

bool string2DoubleChecked(const std::string& text, double* value) {
  if (!value) return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> *value;
  return !stream.fail() && stream.eof();
}

bool string2IntChecked(const std::string& text, int32_t* value) {
  if (!value) return false;
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  // a failed extraction still leaves 0 or the range limit in the output
  int extracted = *value;
  stream >> extracted;
  *value = extracted;
  return !stream.fail() && stream.eof();
}

bool splitAtDelimiter(const std::string& text, char delimiter, std::string* left,
                      std::string* right) {
  if (!left || !right) return false;
  std::string::size_type p = text.find(delimiter);
  if (p == std::string::npos) return false;
  *left = text.substr(0, p);
  *right = text.substr(p + 1);
  trimBlanks(*left);
  trimBlanks(*right);
  return true;
}

void tokenizeString(const std::string& text, std::vector<std::string>* pieces, char delimiter) {
  if (!pieces) return;
  std::string::size_type position = 0;
  while (position < text.size()) {
    std::string::size_type next = text.find(delimiter, position);
    std::string::size_type end = next == std::string::npos ? text.size() : next;
    // adjacent delimiters give an empty piece, which is skipped
    if (end > position) {
      std::string piece = text.substr(position, end - position);
      trimBlanks(piece);
      pieces->push_back(piece);
    }
    if (next == std::string::npos) break;
    position = next + 1;
  }
}

bool splitAtColumns(const std::string& text, std::vector<std::string>* fields,
                    const std::vector<int32_t>& widths) {
  if (!fields) return false;
  std::string::size_type start = 0;
  for (int32_t width : widths) {
    if (width < 0 || text.size() < start + static_cast<std::string::size_type>(width)) return false;
    fields->push_back(text.substr(start, static_cast<std::string::size_type>(width)));
    start += static_cast<std::string::size_type>(width);
  }
  return true;
}
