/*
 * Keeps a model's blocks in the order they were added and finds them by position or by type.
 * addBlock fills two parallel lists, and the lookups by type scan the copied types and use the
 * index found there in the pointer list. After releaseBlocks both lists are empty, so the
 * destructor has nothing left to delete.
 */
#include "IO_DataModel.h"

IO_DataModel::IO_DataModel(const std::string& name, const std::string& directory)
    : modelName(name), modelDirectory(directory) {}

IO_DataModel::~IO_DataModel() {
  for (IO_DataModelBlock* block : blocks) delete block;
}

void IO_DataModel::addBlock(IO_DataModelBlock* block) {
  if (!block) return;
  blockTypes.push_back(block->blockType);
  blocks.push_back(block);
  numOfBlocks = static_cast<int32_t>(blockTypes.size());
}

std::vector<std::unique_ptr<IO_DataModelBlock>> IO_DataModel::releaseBlocks() {
  std::vector<std::unique_ptr<IO_DataModelBlock>> released;
  // Reserving first keeps the loop from allocating once some blocks already have a second owner.
  released.reserve(blocks.size());
  for (IO_DataModelBlock* block : blocks) released.emplace_back(block);
  // the lists' storage goes too
  blocks = std::vector<IO_DataModelBlock*>();
  blockTypes = std::vector<std::string>();
  numOfBlocks = 0;
  return released;
}

IO_DataModelBlock* IO_DataModel::getFirstBlockOfType(const std::string& type) const {
  return getBlockOfType(type, 0);
}

int32_t IO_DataModel::getNumOfBlocksOfType(const std::string& type) const {
  int32_t count = 0;
  for (const std::string& blockType : blockTypes) {
    if (blockType == type) ++count;
  }
  return count;
}

IO_DataModelBlock* IO_DataModel::getBlockOfType(const std::string& type, uint32_t n) const {
  uint32_t skipped = 0;
  // With types A, B, A and n = 1, index 0 is skipped and blocks[2] is returned.
  for (std::size_t i = 0; i < blockTypes.size() && i < blocks.size(); ++i) {
    if (blockTypes[i] != type) continue;
    if (skipped == n) return blocks[i];
    ++skipped;
  }
  return nullptr;
}

IO_DataModelBlock* IO_DataModel::getBlock(uint32_t position) const {
  if (position >= blocks.size()) return nullptr;
  return blocks[position];
}
