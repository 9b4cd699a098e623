#include "IO_TextFunctions.h"

#include <locale.h>
#include <stdlib.h>

#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace {

locale_t cNumericLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// White space as the "C" locale's ctype has it.
bool isStreamSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The part [first, end) of the text as trimBlanks leaves it, assigned to the output.
void assignTrimmed(const std::string& text, std::string::size_type first,
                   std::string::size_type end, std::string* output) {
  while (end > first && isBlank(text[end - 1])) --end;
  while (first < end && isBlank(text[first])) ++first;
  if (end - first == 1 && text[first] == '\n') first = end;
  output->assign(text, first, end - first);
}

// Takes from [p, end) the characters that stream extraction of a double takes in the "C"
// locale and appends them to out as the stream passes them on to strtod: the sign, one zero for
// any run of leading zeros, digits, one point before any exponent, 'e' for 'e' or 'E' once a
// digit was seen, and the exponent's sign. Returns the position of the first character left.
const char* scanDouble(const char* p, const char* end, char* out) {
  if (p != end && (*p == '+' || *p == '-')) *out++ = *p++;
  bool mantissa = false;
  while (p != end && *p == '0') {
    if (!mantissa) *out++ = '0';
    mantissa = true;
    ++p;
  }
  bool point = false;
  bool exponent = false;
  while (p != end) {
    const char c = *p;
    if (isDigit(c)) {
      *out++ = c;
      mantissa = true;
    } else if (c == '.' && !point && !exponent) {
      *out++ = '.';
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      *out++ = 'e';
      exponent = true;
      if (++p == end) break;
      if (*p != '+' && *p != '-') continue;
      *out++ = *p;
    } else {
      break;
    }
    ++p;
  }
  *out = '\0';
  return p;
}

// The stream's conversion of the taken characters: 0 when they are not a number as a whole,
// the largest finite value of the sign on overflow (both failures); an underflow is no failure.
bool convertDouble(const char* text, double* value) {
  char* stop = nullptr;
  double number = strtod_l(text, &stop, cNumericLocale());
  bool ok = true;
  if (stop == text || *stop != '\0') {
    number = 0.0;
    ok = false;
  } else if (number == std::numeric_limits<double>::infinity()) {
    number = std::numeric_limits<double>::max();
    ok = false;
  } else if (number == -std::numeric_limits<double>::infinity()) {
    number = -std::numeric_limits<double>::max();
    ok = false;
  }
  *value = number;
  return ok;
}

}  // namespace

void trimBlanks(std::string& text) {
  std::string::size_type end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  std::string::size_type first = 0;
  while (first < end && isBlank(text[first])) ++first;
  text.erase(end);
  if (first > 0) text.erase(0, first);
  if (text.size() == 1 && text[0] == '\n') text.clear();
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

bool string2DoubleChecked(std::string_view text, double* value) {
  if (!value) return false;
  // what `stream >> *value` on the text does, without a stream: leading white space is
  // skipped, nothing but white space leaves the output untouched
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && isStreamSpace(*p)) ++p;
  if (p == end) return false;
  // the characters taken are at most those left, and one NUL
  char shortText[64];
  std::string longText;
  char* taken = shortText;
  if (static_cast<std::size_t>(end - p) >= sizeof shortText) {
    longText.resize(static_cast<std::size_t>(end - p) + 1);
    taken = &longText[0];
  }
  const char* const stop = scanDouble(p, end, taken);
  const bool converted = convertDouble(taken, value);
  return converted && stop == end;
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
  // an output that is the text itself would change it before the other part is taken
  if (left == &text || right == &text) {
    std::string leftPart = text.substr(0, p);
    std::string rightPart = text.substr(p + 1);
    trimBlanks(leftPart);
    trimBlanks(rightPart);
    *left = std::move(leftPart);
    *right = std::move(rightPart);
  } else {
    // the outputs keep their storage and take the trimmed parts only
    assignTrimmed(text, 0, p, left);
    assignTrimmed(text, p + 1, text.size(), right);
  }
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
