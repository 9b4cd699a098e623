/*
 * Turns typed text into a count or a list of names, with no state kept between calls; a refused
 * count leaves the caller's value as it was.
 */
#include "GUI_DialogCounts.h"

#include <cctype>
#include <climits>

bool GUI_readCount(const std::string& text, unsigned& value) {
  if (text.find(',') != std::string::npos) return false;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  unsigned long long v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Checking after each digit stops a long input before `v` itself can overflow.
    if (v > UINT_MAX) return false;
  }
  value = static_cast<unsigned>(v);
  return true;
}

std::vector<std::string> GUI_splitNames(const std::string& text) {
  std::vector<std::string> names(1);
  for (char c : text) {
    if (c == ',')
      names.emplace_back();
    else
      names.back() += c;
  }
  return names;
}
