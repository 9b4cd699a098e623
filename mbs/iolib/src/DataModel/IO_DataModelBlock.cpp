/*
 * Stores a block's keys and values as parallel lists and converts the texts on request. The typed
 * readers go through beginRead, which notes the key as current and as asked, checks the request
 * and finds the first matching value. The conversion follows, and a failure is appended to
 * errorString while reading goes on. Since the messages take the key from currentKey, beginRead
 * has to run before any of them is appended. The asked marks serve getUnusedKeyWarnings alone and
 * do not affect what a reader returns.
 */
#include "IO_DataModelBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "IO_TextFunctions.h"

namespace {

// Name of a type code in the invalid-request message.
const char* requestTypeName(int type) {
  switch (type) {
    case IO_BOOL: return "bool";
    case IO_INT: return "int";
    case IO_INT_ARRAY_2: return "int-array length 2";
    case IO_INT_ARRAY_3: return "int-array length 3";
    case IO_UNSIGNED_INT: return "unsigned int";
    case IO_UNSIGNED_INT_ARRAY_2: return "unsigned-int-array length 2";
    case IO_UNSIGNED_INT_ARRAY_3: return "unsigned-int-array length 3";
    case IO_DOUBLE: return "double";
    case IO_STRING: return "string";
    case IO_DOUBLE_VECTOR_2: return "double vector length 2";
    case IO_DOUBLE_VECTOR_3: return "double vector length 3";
    case IO_DOUBLE_VECTOR_4: return "double vector length 4";
    case IO_DOUBLE_MATRIX_3X3: return "double matrix 3x3";
    // Text pairs, file paths and caller-sized lists have no case here, so their invalid requests
    // are reported as "undef".
    default: return "undef";
  }
}

// Name of a type code in the conversion message; the number lists name their elements.
const char* conversionTypeName(int type) {
  switch (type) {
    case IO_BOOL: return "bool";
    case IO_INT:
    case IO_INT_ARRAY_2:
    case IO_INT_ARRAY_3: return "int";
    case IO_UNSIGNED_INT:
    case IO_UNSIGNED_INT_ARRAY_2:
    case IO_UNSIGNED_INT_ARRAY_3: return "unsigned int";
    // Covers the vectors, the matrix and the caller-sized list, whose pieces are converted one by
    // one.
    default: return "double";
  }
}

// Count of numbers read by a code of the number reader; 0 for a code it does not take.
uint32_t numberCount(IO_ValueType type) {
  switch (type) {
    case IO_DOUBLE: return 1;
    case IO_DOUBLE_VECTOR_2: return 2;
    case IO_DOUBLE_VECTOR_3: return 3;
    case IO_DOUBLE_VECTOR_4: return 4;
    case IO_DOUBLE_MATRIX_3X3: return 9;
    // The zero makes getValue treat the code as an invalid request.
    default: return 0;
  }
}

// The text without leading and trailing blanks and tabs, as trimBlanks leaves it.
std::string_view trimmedView(std::string_view text) {
  const std::string_view::size_type first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view();
  // For "  ab " the first kept position is 2 and the last is 3, which gives a length of 2.
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  return text == "\n" ? std::string_view() : text;
}

// Calls take(i, piece) for each of the count trimmed pieces between the commas of the text
// (count >= 2); false, calling nothing, when the text holds other than count - 1 commas. An
// empty piece counts as a piece.
template <typename Take>
bool forEachPiece(const std::string& text, uint32_t count, Take take) {
  // Counting before the first call means that a wrong number of pieces leaves the caller's output
  // untouched. "1,2,3" holds two commas and so fits a count of 3 only.
  std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  if (commas + 1 != count) return false;
  const std::string_view all(text);
  std::string_view::size_type start = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view::size_type comma = all.find(',', start);
    take(i, trimmedView(all.substr(start, comma == std::string_view::npos
                                              ? std::string_view::npos
                                              : comma - start)));
    // For "4, 5" the first comma is at 1, so the second piece starts at 2. After the last piece
    // comma is npos and start wraps to 0, but the loop ends before it is used.
    start = comma + 1;
  }
  return true;
}

}  // namespace

IO_DataModelBlock::IO_DataModelBlock(const std::string& type, const std::string& id,
                                     const std::string& blockName, const std::string& dir)
    : blockType(type), directory(dir), uuid(id), name(blockName) {}

IO_DataModelBlock::IO_DataModelBlock(const std::string& type, const std::string& id,
                                     const std::string& blockName, int32_t line,
                                     const std::string& dir)
    : lineNumber(static_cast<uint32_t>(line)),
      blockType(type),
      directory(dir),
      uuid(id),
      name(blockName) {}

void IO_DataModelBlock::addKeyValue(std::string key, std::string value) {
  // a key asked for before counts as asked in its new pair too
  bool asked = isAskedAbsent(key);
  // The flags may be shorter than the keys, as they grow only when something is marked; a position
  // past their end counts as not asked. The comparison has to come before key is moved into the
  // list.
  for (std::size_t i = 0; !asked && i < keys.size() && i < askedFlags.size(); ++i)
    asked = askedFlags[i] && keys[i] == key;
  keys.push_back(std::move(key));
  values.push_back(std::move(value));
  ++numOfKeys;
  if (asked) {
    askedFlags.resize(keys.size(), 0);
    askedFlags.back() = 1;
  }
}

std::size_t IO_DataModelBlock::markAsked(const std::string& key) const {
  std::size_t first = keys.size();
  // Going backwards marks every duplicate and leaves first at the lowest match: with keys a, b, a,
  // asking for a marks 2 and then 0, and returns 0.
  for (std::size_t i = keys.size(); i-- > 0;) {
    if (keys[i] != key) continue;
    if (askedFlags.size() < keys.size()) askedFlags.resize(keys.size(), 0);
    askedFlags[i] = 1;
    first = i;
  }
  // An absent key is recorded once, however often it is asked for.
  if (first == keys.size() && !isAskedAbsent(key)) {
    const uint32_t length = static_cast<uint32_t>(key.size());
    // the few keys a reader tries in a block fit in one allocation
    const std::size_t needed = askedAbsentKeys.size() + sizeof length + key.size();
    if (needed > askedAbsentKeys.capacity())
      askedAbsentKeys.reserve(std::max({needed, 2 * askedAbsentKeys.capacity(), std::size_t{96}}));
    // The length in front lets a key hold any character, as no separator is needed.
    askedAbsentKeys.append(reinterpret_cast<const char*>(&length), sizeof length);
    askedAbsentKeys += key;
  }
  return first;
}

bool IO_DataModelBlock::isAskedAbsent(const std::string& key) const {
  for (std::size_t at = 0; at + sizeof(uint32_t) <= askedAbsentKeys.size();) {
    uint32_t length = 0;
    // A record can start at any byte offset, so the length is copied out instead of being read
    // through a cast pointer. The key "ab" takes 4 + 2 bytes, and the next record starts 6 bytes
    // further on.
    std::memcpy(&length, askedAbsentKeys.data() + at, sizeof length);
    at += sizeof length;
    if (askedAbsentKeys.compare(at, length, key) == 0) return true;
    at += length;
  }
  return false;
}

bool IO_DataModelBlock::isAsked(std::size_t position) const {
  if (position < askedFlags.size() && askedFlags[position]) return true;
  // The keys list is public, so a pair may get there without addKeyValue; it still counts as asked
  // when its key was asked for while absent.
  return isAskedAbsent(keys[position]);
}

bool IO_DataModelBlock::hasKey(const std::string& key) const {
  // Testing for a key counts as using it, so it no longer gets a warning even if its value is
  // never read.
  return markAsked(key) < keys.size();
}

void IO_DataModelBlock::setValue(const std::string& key, const std::string& value) {
  // The readers also take the first equal key, so the new value is the one they see. The asked
  // marks stay as they are.
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (keys[i] == key) {
      values[i] = value;
      return;
    }
  }
}

std::string IO_DataModelBlock::getUnusedKeyWarnings() const {
  std::string text;
  std::set<std::string> named;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    // The insert runs only for keys not asked for, and its result limits duplicates to one
    // warning.
    if (isAsked(i) || !named.insert(key).second) continue;
    text += "WARNING: Key <" + key + "> of block <" + blockType +
            (subName.empty() ? "" : " " + subName) + "> before line " + std::to_string(lineNumber) +
            " is not used! Please check your input file!\n";
  }
  return text;
}

std::string IO_DataModelBlock::getErrorString() const {
  // The prefix comes back even when errorString is empty, so callers have to ask isErrorOccured
  // first.
  return "In Block <" + blockType + "> prior to line number " + std::to_string(lineNumber) + ":\n" +
         errorString;
}

const std::string* IO_DataModelBlock::beginRead(const std::string& key, bool validRequest,
                                                int type) {
  currentKey = key;
  // Marking comes before the request check, so a key named in an invalid request is not reported
  // as unused as well.
  const std::size_t position = markAsked(key);
  if (!validRequest) {
    appendInvalidRequestError(type);
    return nullptr;
  }
  // For an absent key the position is keys.size(), which lies past the parallel values. The
  // returned pointer points into values and holds only until that list changes.
  if (position < values.size()) return &values[position];
  appendKeyNotFoundError();
  return nullptr;
}

void IO_DataModelBlock::getValue(const std::string& key, bool* value) {
  const std::string* found = beginRead(key, value != nullptr, IO_BOOL);
  if (!found) return;
  // lower case as the "C" locale has it
  std::string text = *found;
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // The comparison takes the whole text, so "YES" is accepted but "yes " with a blank is not. On
  // failure the output keeps its value and the message shows the lower-cased text.
  if (text == "yes")
    *value = true;
  else if (text == "no")
    *value = false;
  else
    appendConversionError(text, IO_BOOL);
}

void IO_DataModelBlock::getValue(const std::string& key, int32_t* value) {
  const std::string* text = beginRead(key, value != nullptr, IO_INT);
  if (!text) return;
  if (!string2IntChecked(*text, value)) appendConversionError(*text, IO_INT);
}

void IO_DataModelBlock::getValue(const std::string& key, uint32_t* value, IO_ValueType type) {
  bool valid = value && (type == IO_UNSIGNED_INT || type == IO_UNSIGNED_INT_ARRAY_2);
  const std::string* text = beginRead(key, valid, type);
  if (!text) return;
  if (type == IO_UNSIGNED_INT) {
    readUnsigned(*text, value);
    return;
  }
  // The pieces are converted independently: "3,x" stores 3, reports x and leaves the second output
  // as it was.
  if (!forEachPiece(*text, 2, [this, value](uint32_t i, std::string_view piece) {
        readUnsigned(piece, value + i);
      }))
    appendArgumentCountError(2, "unsigned int", *text);
}

void IO_DataModelBlock::readUnsigned(std::string_view text, uint32_t* value) {
  // Reading into a signed number lets the sign test catch "-1", which would otherwise become
  // 4294967295. The largest value that can be stored is therefore 2147483647.
  int32_t number = 0;
  if (string2IntChecked(std::string(text), &number) && number >= 0)
    *value = static_cast<uint32_t>(number);
  else
    appendConversionError(text, IO_UNSIGNED_INT);
}

void IO_DataModelBlock::getValue(const std::string& key, double* value, IO_ValueType type) {
  uint32_t count = numberCount(type);
  const std::string* text = beginRead(key, value && count > 0, type);
  if (text) readNumbers(*text, value, count, type);
}

void IO_DataModelBlock::getValue(const std::string& key, double* value, uint32_t count) {
  // The caller must provide room for count numbers, as the pieces are written by index.
  const std::string* text = beginRead(key, value && count > 0, IO_DOUBLE_ARRAY);
  if (text) readNumbers(*text, value, count, IO_DOUBLE_ARRAY);
}

void IO_DataModelBlock::readNumbers(const std::string& text, double* value, uint32_t count,
                                    int type) {
  // one number goes straight into the output, also when the conversion fails
  if (count == 1) {
    if (!string2DoubleChecked(text, value)) appendConversionError(text, type);
    return;
  }
  // For "1,x,3" the first and third outputs are written, the second keeps its value, and one
  // message names x.
  if (!forEachPiece(text, count, [this, value, type](uint32_t i, std::string_view piece) {
        double number = 0.0;
        if (string2DoubleChecked(piece, &number))
          value[i] = number;
        else
          appendConversionError(piece, type);
      }))
    appendArgumentCountError(count, "double", text);
}

void IO_DataModelBlock::getValue(const std::string& key, std::string* value, IO_ValueType type) {
  const std::string* found =
      beginRead(key, value && (type == IO_STRING || type == IO_FILE_PATH), type);
  if (!found) return;
  if (type == IO_STRING) {
    *value = *found;
    return;
  }
  // a relative path lies in the block's directory (the model file's folder; none: the working
  // directory), whether it opens or not
  std::string text = *found;
  std::replace(text.begin(), text.end(), '\\', '/');
  // A colon at index 1 marks a drive letter, so "C:/a" counts as absolute, as does a leading
  // slash.
  const bool absolute = !text.empty() && (text[0] == '/' || (text.size() > 1 && text[1] == ':'));
  if (absolute || directory.empty()) {
    *value = text;
    return;
  }
  std::string joined = directory + "/" + text;
  // The directory can hold backslashes too: "models\car" and "data\s.txt" give
  // "models/car/data/s.txt".
  std::replace(joined.begin(), joined.end(), '\\', '/');
  *value = joined;
}

void IO_DataModelBlock::getValue(const std::string& key, std::vector<std::string>* value) {
  const std::string* found = beginRead(key, value != nullptr, IO_STRING_PAIR);
  if (!found) return;
  const std::string text = *found;
  std::string first;
  std::string second;
  // The output is filled even on failure: a text that does not split goes into the second element
  // behind an empty first one.
  if (!splitAtDelimiter(text, ',', &first, &second)) {
    *value = {std::string(), text};
    appendArgumentCountError(2, "string", text);
    return;
  }
  std::string rest;
  std::string secondOnly;
  // A second part that splits again means too many texts; all three are stored along with the
  // message.
  if (splitAtDelimiter(second, ',', &secondOnly, &rest)) {
    *value = {first, secondOnly, rest};
    appendArgumentCountError(2, "string", text);
    return;
  }
  *value = {first, second};
}

void IO_DataModelBlock::getValueByType(const std::string& key, uint32_t* value, IO_ValueType type) {
  // Codes other than 5 and 6 are refused in getValue itself.
  getValue(key, value, type);
}

void IO_DataModelBlock::getDoubleValue(const std::string& key, double* value) {
  const std::string* text = beginRead(key, value != nullptr, IO_DOUBLE);
  if (!text) return;
  // The local number shields the output from a failed conversion, whereas getValue for a single
  // double passes the caller's variable straight to the conversion.
  double number = 0.0;
  if (string2DoubleChecked(*text, &number))
    *value = number;
  else
    appendConversionError(*text, IO_DOUBLE);
}

void IO_DataModelBlock::appendKeyNotFoundError() {
  errorString += "ERROR: Key <" + currentKey +
                 "> not found in read list of keys! Please check your input file!\n";
}

void IO_DataModelBlock::appendInvalidRequestError(int type) {
  errorString += "ERROR: In definition of key <" + currentKey + ">: \n" +
                 "Supplied input for getValue <" + requestTypeName(type) +
                 "> not valid! Check program code!\n" + "\n";
}

void IO_DataModelBlock::appendConversionError(std::string_view text, int type) {
  errorString += "ERROR: In definition of key <" + currentKey + ">: \n" + "Not able to convert < ";
  errorString += text;
  // One operand has to be a std::string, because two character pointers cannot be joined with +.
  errorString += std::string("> to ") + conversionTypeName(type) + " value!\n\n" + "\n";
}

void IO_DataModelBlock::appendArgumentCountError(uint32_t count, const char* element,
                                                 const std::string& text) {
  errorString += "ERROR: In definition of key <" + currentKey + ">: \n" +
                 "Wrong number of arguments in (" + std::to_string(count) + " " + element +
                 " parameters required)!\n" + "Please check <" + text +
                 "> for typos! Delimiter: <, >\n";
}
