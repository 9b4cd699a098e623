#pragma once

// Text rules of the spline and external subroutine force dialogs, without window code.
#include <string>
#include <vector>

/// An unsigned count as typed: blanks, an optional '+', digits, then anything ("12abc" is 12).
/// False for a comma anywhere, a '-', no digit, or a value beyond 32 bits.
bool GUI_readCount(const std::string& text, unsigned& value);

/// The names between the commas of the text, each exactly as typed (blanks kept; "a,,b" gives
/// an empty second name); a text without a comma is one name.
std::vector<std::string> GUI_splitNames(const std::string& text);
