#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "IO_ValueType.h"

/// One block of a solver-input file: header words, name, identifier, ordered key/value texts
/// and the error text that the typed readers append to. Readers never throw and return
/// nothing: a value is converted into the caller's variable, or a fixed message is appended.
class IO_DataModelBlock {
 public:
  /// A block built in memory (line number 0).
  IO_DataModelBlock(const std::string& type, const std::string& uuid, const std::string& name,
                    const std::string& directory);
  /// A block of a solver-input file closed at the given line.
  IO_DataModelBlock(const std::string& type, const std::string& uuid, const std::string& name,
                    int32_t lineNumber, const std::string& directory);
  virtual ~IO_DataModelBlock() = default;
  IO_DataModelBlock(const IO_DataModelBlock&) = default;
  IO_DataModelBlock& operator=(const IO_DataModelBlock&) = default;

  virtual std::string getClassName() const { return "IO_DataModelBlock"; }

  /// Appends the pair at the end; duplicate keys are kept.
  void addKeyValue(std::string key, std::string value);
  /// Exact comparison, case and blanks included.
  bool hasKey(const std::string& key) const;
  /// Replaces the value of the first equal key; nothing when the key is absent.
  void setValue(const std::string& key, const std::string& value);
  void setSubName(std::string text) { subName = std::move(text); }

  bool isErrorOccured() const { return !errorString.empty(); }
  /// The error text under the prefix "In Block <type> prior to line number N:\n".
  std::string getErrorString() const;
  /// One "WARNING: Key <key> of block <type sub-name> before line N is not used! ..." line per
  /// key that no hasKey or typed reader has asked for since the block was made.
  std::string getUnusedKeyWarnings() const;

  // Typed readers. Each makes the key the current key; a null output or a code the reader does
  // not take appends the invalid-request message, a missing key the missing-key message.

  /// "yes" or "no" in any letter case (code 1).
  void getValue(const std::string& key, bool* value);
  /// Whole-text integer (code 2); on failure the output holds what the conversion produced.
  void getValue(const std::string& key, int32_t* value);
  /// One (code 5) or two comma-separated (code 6) non-negative integers.
  void getValue(const std::string& key, uint32_t* value, IO_ValueType type = IO_UNSIGNED_INT);
  /// 1, 2, 3, 4 or 9 comma-separated numbers for codes 8, 11, 12, 13, 14; the nine of code 14
  /// are stored in text order.
  void getValue(const std::string& key, double* value, IO_ValueType type = IO_DOUBLE);
  /// Exactly count comma-separated numbers (code 16 in messages).
  void getValue(const std::string& key, double* value, uint32_t count);
  /// A plain int would silently pick the count form; pass an IO_ValueType or an unsigned count.
  void getValue(const std::string& key, double* value, int count) = delete;
  /// The text as written (code 9), or a file path (code 15): the value when it opens as a file,
  /// otherwise directory + "/" + value; '\' in either reads as '/'.
  void getValue(const std::string& key, std::string* value, IO_ValueType type = IO_STRING);
  /// A pair of comma-separated texts (code 10), such as "BodyIDs".
  void getValue(const std::string& key, std::vector<std::string>* value);

  // Readers of the solvers.

  /// Codes 5 and 6 as getValue(key, value, type); any other code is an invalid request.
  void getValueByType(const std::string& key, uint32_t* value, IO_ValueType type);
  /// One double (code 8) from the whole text, "1.5,2" included; on failure the output keeps
  /// its value.
  void getDoubleValue(const std::string& key, double* value);

  int32_t numOfKeys = 0;
  /// Line counter at the block's closing line; 0 for blocks built in memory.
  uint32_t lineNumber = 0;
  std::string errorString;
  /// Key of the most recent getValue; the messages name it.
  std::string currentKey;
  std::string blockType;
  std::string subName;
  std::string fileVersion = "undef";
  std::string directory;
  std::string uuid;
  std::string name;
  /// Keys in file order, parallel to values.
  std::vector<std::string> keys;
  std::vector<std::string> values;

 private:
  // per key, parallel to keys: 1 when asked for by hasKey or a reader, else 0; one char per
  // key, so that a block of up to 15 keys needs no allocation for them
  mutable std::string askedFlags;
  // keys asked for while the block held none of them, each as its length (uint32_t bytes)
  // and its text, in one string; a pair added later counts as asked
  mutable std::string askedAbsentKeys;
  bool isAskedAbsent(const std::string& key) const;
  // marks every pair of the key as asked; the position of the first, or keys.size()
  std::size_t markAsked(const std::string& key) const;
  bool isAsked(std::size_t position) const;
  // the value of the key, or null after appending the message of the failure
  const std::string* beginRead(const std::string& key, bool validRequest, int type);
  void readUnsigned(std::string_view text, uint32_t* value);
  void readNumbers(const std::string& text, double* value, uint32_t count, int type);
  void appendKeyNotFoundError();
  void appendInvalidRequestError(int type);
  void appendConversionError(std::string_view text, int type);
  void appendArgumentCountError(uint32_t count, const char* element, const std::string& text);
};
