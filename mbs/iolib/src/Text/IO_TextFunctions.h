#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text conversion and splitting used by every reader. Numbers are read and written as string
// streams in the "C" locale do, whatever the process locale is. Trimming removes blanks and tabs only. No function
// throws; a null output pointer makes a function do nothing (and report false where it reports).

/// Removes leading and trailing blanks and tabs; a text that is then exactly "\n" becomes empty.
void trimBlanks(std::string& text);

/// Stream insertion of the number: decimal, minus sign for negative numbers.
std::string int2String(int32_t value);
/// Stream insertion with default formatting (6 significant digits, fixed or exponent form).
std::string double2String(double value);

/// Extracts one double from the text; no test of success.
void string2Double(const std::string& text, double* value);
/// Extracts one unsigned integer from the text; no test of success.
void string2Number(const std::string& text, uint32_t* value);
/// True only when one double was extracted and it consumed the whole text, NUL bytes
/// included; the extracted value is written to the output also on failure.
bool string2DoubleChecked(std::string_view text, double* value);
/// As string2DoubleChecked for a 32-bit integer.
bool string2IntChecked(const std::string& text, int32_t* value);

/// Splits at the first delimiter into trimmed left and right parts; false (outputs untouched)
/// when the text holds no delimiter.
bool splitAtDelimiter(const std::string& text, char delimiter, std::string* left,
                      std::string* right);
/// Appends the trimmed pieces between delimiters to the list; empty pieces are skipped.
void tokenizeString(const std::string& text, std::vector<std::string>* pieces, char delimiter);
/// Appends untrimmed fixed-width fields to the list; false at the first field that does not fit
/// (the fields before it stay appended).
bool splitAtColumns(const std::string& text, std::vector<std::string>* fields,
                    const std::vector<int32_t>& widths);
