/*
 * Holds the text, number and vector rules behind the dialog fields, free of window code and shared
 * state. GUI_readNumber and GUI_readInteger both pass through GUI_readNumbers and so share its
 * comma and blank rules. Those readers write their result only once the whole text is accepted,
 * whereas GUI_readShape hands over the numbers found before the first unreadable one.
 */
#include "GUI_FieldRules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

std::string GUI_blanksToUnderscores(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

// The unsigned loop variable lets UTF-8 bytes above 0x7f pass; an empty text passes too.
bool GUI_isPlainText(const std::string& text) {
  for (unsigned char c : text)
    if (c == '%' || c < 0x20 || c == 0x7f) return false;
  return true;
}

bool GUI_isGroundName(const std::string& name) {
  static const char kGround[] = "GROUND";
  // sizeof counts the closing null, hence the minus one: the name must have exactly six
  // characters.
  if (name.size() != sizeof(kGround) - 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != kGround[i]) return false;
  return true;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A finite number at the start of [begin, end) after blanks; `next` is left after it.
bool numberAt(const std::string& text, std::size_t begin, double& value, std::size_t& next) {
  while (begin < text.size() && isBlank(text[begin])) ++begin;
  const char* start = text.c_str() + begin;
  char* stop = nullptr;
  value = std::strtod(start, &stop);
  // strtod also reads "inf" and "nan" and turns "1e999" into infinity; none of these may reach a
  // field's value.
  if (stop == start || !std::isfinite(value)) return false;
  next = begin + static_cast<std::size_t>(stop - start);
  return true;
}

}  // namespace

bool GUI_readNumbers(const std::string& text, int count, double* values) {
  if (text.empty() || count < 1) return false;
  // Three numbers need exactly two commas, so "1, 2" and "1, 2, 3, 4" both fail here.
  if (std::count(text.begin(), text.end(), ',') != count - 1) return false;
  double read[8];
  // The buffer holds eight numbers, so a larger count is refused before the loop writes to it.
  if (count > 8) return false;
  std::size_t position = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t next = 0;
    if (!numberAt(text, position, read[i], next)) return false;
    if (i == count - 1) {
      // after the last number only blanks
      while (next < text.size() && isBlank(text[next])) ++next;
      if (next != text.size()) return false;
      break;
    }
    // between this number and its comma only blanks
    while (next < text.size() && isBlank(text[next])) ++next;
    if (next >= text.size() || text[next] != ',') return false;
    position = next + 1;
  }
  // Copied only at the end, so a text that fails at its last number changes none of the caller's
  // values.
  std::copy(read, read + count, values);
  return true;
}

bool GUI_readNumber(const std::string& text, double& value) {
  return GUI_readNumbers(text, 1, &value);
}

bool GUI_readInteger(const std::string& text, int& value) {
  double read = 0;
  // Reading as a double admits "3.0" and "1e3" as 3 and 1000 but not "3.5". The range is tested
  // before the cast, which is undefined for values an int cannot hold.
  if (!GUI_readNumber(text, read) || read != std::floor(read) || read < INT_MIN || read > INT_MAX)
    return false;
  value = static_cast<int>(read);
  return true;
}

// Divides by the largest component first so that the squares cannot overflow. For {3e200, 4e200,
// 0} the scale is 4e200, the root of 0.5625 + 1 is 1.25, and the length comes out as 5e200.
double GUI_length(const double v[3]) {
  const double scale = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
  if (scale == 0 || !std::isfinite(scale)) return scale;
  const double x = v[0] / scale, y = v[1] / scale, z = v[2] / scale;
  return scale * std::sqrt(x * x + y * y + z * z);
}

bool GUI_normalise(double v[3]) {
  const double length = GUI_length(v);
  // Written as a negation so that NaN is refused along with zero; the vector then stays as it was.
  if (!(length > 0) || !std::isfinite(length)) return false;
  const double scaled[3] = {v[0] / length, v[1] / length, v[2] / length};
  for (double c : scaled)
    if (!std::isfinite(c)) return false;
  std::copy(scaled, scaled + 3, v);
  return true;
}

void GUI_cross(const double a[3], const double b[3], double out[3]) {
  // Computed into a local first, so `out` may be the same array as `a` or `b`.
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  std::copy(c, c + 3, out);
}

std::string GUI_formatNumber(double value, const char* format) {
  // Large enough for "%lf" with the largest double, which takes over 300 characters.
  char text[512];
  std::snprintf(text, sizeof(text), format, value);
  // the field's own format while it shows the value to a millionth (the exact value stays
  // behind the text, GUI_NumberFields); else the round-trip form
  const double shown = std::strtod(text, nullptr);
  // With "%lf", 2.5 stays "2.500000". But 0.1234567 would show as 0.123457, off by 3e-7 where
  // about 1.2e-7 is allowed, so it falls through to "0.1234567".
  if (shown == value || std::fabs(shown - value) <= 1e-6 * std::fabs(value)) return text;
  std::snprintf(text, sizeof(text), "%.10g", value);
  return text;
}

std::string GUI_formatNumbers(const double* values, int count, const char* format) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += GUI_formatNumber(values[i], format);
  }
  return text;
}

bool GUI_isMeshPath(const std::string& geometry) {
  return geometry.find(".stl") != std::string::npos || geometry.find(".obj") != std::string::npos;
}

int GUI_shapeNumberCount(GUI_Shape shape) {
  switch (shape) {
    case GUI_Shape::Sphere: return 1;
    case GUI_Shape::Cylinder:
    case GUI_Shape::Cone: return 2;
    case GUI_Shape::Box: return 3;
    case GUI_Shape::None: break;
  }
  return 0;
}

GUI_Shape GUI_readShape(const std::string& geometry, double numbers[3], int& count) {
  count = 0;
  // Tested before the keywords, since a path such as "Box.stl" also starts with one.
  if (GUI_isMeshPath(geometry)) return GUI_Shape::None;
  static const std::pair<const char*, GUI_Shape> kKeywords[] = {{"Sphere", GUI_Shape::Sphere},
                                                                {"Cylinder", GUI_Shape::Cylinder},
                                                                {"Cone", GUI_Shape::Cone},
                                                                {"Box", GUI_Shape::Box}};
  GUI_Shape shape = GUI_Shape::None;
  for (const auto& [keyword, kind] : kKeywords)
    if (geometry.rfind(keyword, 0) == 0) {
      shape = kind;
      break;
    }
  if (shape == GUI_Shape::None) return shape;
  const std::size_t blank = geometry.find_first_of(" \t\n\r");
  // A bare keyword still names its shape, with a count of 0.
  if (blank == std::string::npos) return shape;
  const char* p = geometry.c_str() + blank;
  // "Cylinder 0.5 2" yields a count of 2 and "Cylinder 0.5" a count of 1, so the caller has to
  // compare it with GUI_shapeNumberCount; entries past the count are not written.
  for (int i = 0; i < GUI_shapeNumberCount(shape); ++i) {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || !std::isfinite(value)) break;
    numbers[count++] = value;
    p = end;
  }
  return shape;
}
