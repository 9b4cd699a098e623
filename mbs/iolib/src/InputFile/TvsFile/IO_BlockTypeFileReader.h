#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "IO_FileIO.h"

/// Base of the block-structured text readers. The constructor takes the model name and
/// directory from the path and creates the reader's own data model, which the reader owns.
/// Both '/' and '\' separate path parts.
class IO_BlockTypeFileReader : public IO_FileIO {
 public:
  explicit IO_BlockTypeFileReader(const std::string& path);
  /// Closes the file if it is still open and deletes the data model with its blocks.
  ~IO_BlockTypeFileReader() override;

  std::string getClassName() const override { return "IO_BlockTypeFileReader"; }

  /// True when the current line begins with endOfBlockMarker.
  bool isEndOfBlockLine() const;
  /// True when the current line begins with commentMarker, or holds no marker and is empty.
  bool isCommentLine() const;

  IO_DataModel* getDataModel() const { return dataModel; }
  const std::string& getModelName() const { return modelName; }
  const std::string& getModelDirectory() const { return modelDirectory; }

  /// Position of the first occurrence of the pattern in the text; an empty pattern is found at
  /// 0, a pattern longer than the text is not found.
  static bool findSubstring(const std::string& text, const std::string& pattern,
                            std::size_t* position);

  std::string commentMarker;
  std::string endOfBlockMarker;
  /// Type, sub-name, then key and value of every key line of the block being read.
  std::vector<std::string> lineTokens;
  IO_DataModel* dataModel = nullptr;
  std::string modelName;
  /// Directory of the path with '/' separators; empty when the path has no separator.
  std::string modelDirectory;

 protected:
  /// Reads the next line and trims blanks and tabs at both ends; false at the end of the file.
  bool readTrimmedLine();
};
