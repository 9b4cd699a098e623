#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IO_DataModelBlock.h"

/// The blocks of a solver-input file in reading order, with the model's name and directory.
/// The data model owns the blocks added to it and deletes them with itself. The type of each
/// block is copied when it is added, so a later change of a block's type does not reach the
/// lookups by type.
class IO_DataModel {
 public:
  IO_DataModel(const std::string& modelName, const std::string& modelDirectory);
  virtual ~IO_DataModel();
  IO_DataModel(const IO_DataModel&) = delete;
  IO_DataModel& operator=(const IO_DataModel&) = delete;

  virtual std::string getClassName() const { return "IO_DataModel"; }

  /// Takes ownership of the block; a null block is ignored.
  void addBlock(IO_DataModelBlock* block);
  /// Hands every block over in block order and leaves the data model without blocks.
  std::vector<std::unique_ptr<IO_DataModelBlock>> releaseBlocks();

  /// First block whose type equals the text exactly; null when there is none.
  IO_DataModelBlock* getFirstBlockOfType(const std::string& type) const;
  /// Number of blocks whose type equals the text exactly.
  int32_t getNumOfBlocksOfType(const std::string& type) const;
  /// The (n+1)-th block of the type in block order; null when there are fewer.
  IO_DataModelBlock* getBlockOfType(const std::string& type, uint32_t n) const;

  const std::string& getModelName() const { return modelName; }
  const std::string& getModelDirectory() const { return modelDirectory; }
  int32_t getNumOfBlocks() const { return numOfBlocks; }
  /// The block at a position; null at or beyond the block count.
  IO_DataModelBlock* getBlock(uint32_t position) const;

  std::string modelName;
  std::string modelDirectory;
  /// Always the length of blockTypes.
  int32_t numOfBlocks = 0;
  std::vector<std::string> blockTypes;
  /// Owned, parallel to blockTypes.
  std::vector<IO_DataModelBlock*> blocks;
};
