#include "IO_DataModelBlock.h"

#include <algorithm>
#include <cstdio>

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
    default: return 0;
  }
}

// Splits the text at its commas into exactly count trimmed pieces (count >= 2); false when
// the text holds other than count - 1 commas. An empty piece counts as a piece.
bool splitIntoPieces(const std::string& text, uint32_t count, std::vector<std::string>& pieces) {
  std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), ','));
  if (commas + 1 != count) return false;
  pieces.clear();
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type comma = text.find(',', start);
    std::string piece =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    trimBlanks(piece);
    pieces.push_back(piece);
    if (comma == std::string::npos) break;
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

void IO_DataModelBlock::addKeyValue(const std::string& key, const std::string& value) {
  keys.push_back(key);
  values.push_back(value);
  ++numOfKeys;
}

bool IO_DataModelBlock::hasKey(const std::string& key) const {
  askedKeys.insert(key);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void IO_DataModelBlock::setValue(const std::string& key, const std::string& value) {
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
  for (const std::string& key : keys) {
    if (askedKeys.count(key) != 0 || !named.insert(key).second) continue;
    text += "WARNING: Key <" + key + "> of block <" + blockType +
            (subName.empty() ? "" : " " + subName) + "> before line " + std::to_string(lineNumber) +
            " is not used! Please check your input file!\n";
  }
  return text;
}

std::string IO_DataModelBlock::getErrorString() const {
  return "In Block <" + blockType + "> prior to line number " + std::to_string(lineNumber) + ":\n" +
         errorString;
}

bool IO_DataModelBlock::beginRead(const std::string& key, bool validRequest, int type,
                                  std::string& value) {
  currentKey = key;
  askedKeys.insert(key);
  if (!validRequest) {
    appendInvalidRequestError(type);
    return false;
  }
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (keys[i] == key) {
      value = values[i];
      return true;
    }
  }
  appendKeyNotFoundError();
  return false;
}

void IO_DataModelBlock::getValue(const std::string& key, bool* value) {
  std::string text;
  if (!beginRead(key, value != nullptr, IO_BOOL, text)) return;
  // lower case as the "C" locale has it
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (text == "yes")
    *value = true;
  else if (text == "no")
    *value = false;
  else
    appendConversionError(text, IO_BOOL);
}

void IO_DataModelBlock::getValue(const std::string& key, int32_t* value) {
  std::string text;
  if (!beginRead(key, value != nullptr, IO_INT, text)) return;
  if (!string2IntChecked(text, value)) appendConversionError(text, IO_INT);
}

void IO_DataModelBlock::getValue(const std::string& key, uint32_t* value, IO_ValueType type) {
  std::string text;
  bool valid = value && (type == IO_UNSIGNED_INT || type == IO_UNSIGNED_INT_ARRAY_2);
  if (!beginRead(key, valid, type, text)) return;
  if (type == IO_UNSIGNED_INT) {
    readUnsigned(text, value);
    return;
  }
  std::vector<std::string> pieces;
  if (!splitIntoPieces(text, 2, pieces)) {
    appendArgumentCountError(2, "unsigned int", text);
    return;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) readUnsigned(pieces[i], value + i);
}

void IO_DataModelBlock::readUnsigned(const std::string& text, uint32_t* value) {
  int32_t number = 0;
  if (string2IntChecked(text, &number) && number >= 0)
    *value = static_cast<uint32_t>(number);
  else
    appendConversionError(text, IO_UNSIGNED_INT);
}

void IO_DataModelBlock::getValue(const std::string& key, double* value, IO_ValueType type) {
  std::string text;
  uint32_t count = numberCount(type);
  if (!beginRead(key, value && count > 0, type, text)) return;
  readNumbers(text, value, count, type);
}

void IO_DataModelBlock::getValue(const std::string& key, double* value, uint32_t count) {
  std::string text;
  if (!beginRead(key, value && count > 0, IO_DOUBLE_ARRAY, text)) return;
  readNumbers(text, value, count, IO_DOUBLE_ARRAY);
}

void IO_DataModelBlock::readNumbers(const std::string& text, double* value, uint32_t count,
                                    int type) {
  // one number goes straight into the output, also when the conversion fails
  if (count == 1) {
    if (!string2DoubleChecked(text, value)) appendConversionError(text, type);
    return;
  }
  std::vector<std::string> pieces;
  if (!splitIntoPieces(text, count, pieces)) {
    appendArgumentCountError(count, "double", text);
    return;
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    double number = 0.0;
    if (string2DoubleChecked(pieces[i], &number))
      value[i] = number;
    else
      appendConversionError(pieces[i], type);
  }
}

void IO_DataModelBlock::getValue(const std::string& key, std::string* value, IO_ValueType type) {
  std::string text;
  if (!beginRead(key, value && (type == IO_STRING || type == IO_FILE_PATH), type, text)) return;
  if (type == IO_STRING) {
    *value = text;
    return;
  }
  // a relative path lies in the block's directory (the model file's folder; none: the working
  // directory), whether it opens or not
  std::replace(text.begin(), text.end(), '\\', '/');
  const bool absolute = !text.empty() && (text[0] == '/' || (text.size() > 1 && text[1] == ':'));
  if (absolute || directory.empty()) {
    *value = text;
    return;
  }
  std::string joined = directory + "/" + text;
  std::replace(joined.begin(), joined.end(), '\\', '/');
  *value = joined;
}

void IO_DataModelBlock::getValue(const std::string& key, std::vector<std::string>* value) {
  std::string text;
  if (!beginRead(key, value != nullptr, IO_STRING_PAIR, text)) return;
  std::string first;
  std::string second;
  if (!splitAtDelimiter(text, ',', &first, &second)) {
    *value = {std::string(), text};
    appendArgumentCountError(2, "string", text);
    return;
  }
  std::string rest;
  std::string secondOnly;
  if (splitAtDelimiter(second, ',', &secondOnly, &rest)) {
    *value = {first, secondOnly, rest};
    appendArgumentCountError(2, "string", text);
    return;
  }
  *value = {first, second};
}

void IO_DataModelBlock::getValueByType(const std::string& key, uint32_t* value, IO_ValueType type) {
  getValue(key, value, type);
}

void IO_DataModelBlock::getDoubleValue(const std::string& key, double* value) {
  std::string text;
  if (!beginRead(key, value != nullptr, IO_DOUBLE, text)) return;
  double number = 0.0;
  if (string2DoubleChecked(text, &number))
    *value = number;
  else
    appendConversionError(text, IO_DOUBLE);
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

void IO_DataModelBlock::appendConversionError(const std::string& text, int type) {
  errorString += "ERROR: In definition of key <" + currentKey + ">: \n" + "Not able to convert < " +
                 text + "> to " + conversionTypeName(type) + " value!\n\n" + "\n";
}

void IO_DataModelBlock::appendArgumentCountError(uint32_t count, const char* element,
                                                 const std::string& text) {
  errorString += "ERROR: In definition of key <" + currentKey + ">: \n" +
                 "Wrong number of arguments in (" + std::to_string(count) + " " + element +
                 " parameters required)!\n" + "Please check <" + text +
                 "> for typos! Delimiter: <, >\n";
}
