#pragma once

#include <cstddef>

class MBM_DenseStandAloneMatrix;

// The zero-filled general blocks of one matrix piece in a single allocation: their count, the
// block objects, then their values one block after the other. The blocks keep their usual
// behaviour (an allocate or placeArray moves a block's values elsewhere); one made here is
// destroyed through release, and the storage goes with this object, after its blocks.
class MBM_GeneralBlockStorage {
 public:
  MBM_GeneralBlockStorage() = default;
  MBM_GeneralBlockStorage(const MBM_GeneralBlockStorage&) = delete;
  MBM_GeneralBlockStorage& operator=(const MBM_GeneralBlockStorage&) = delete;
  ~MBM_GeneralBlockStorage();

  /// Makes count zero-filled general blocks, block k of rows[k] x cols[k] (both non-zero) into
  /// *slots[k]; false, with nothing made, when count is 0 or above maxBlocks, an element count
  /// reaches 2^32, the heap is exhausted or this storage holds blocks already.
  bool create(unsigned count, const unsigned* rows, const unsigned* cols,
              MBM_DenseStandAloneMatrix** const* slots);
  /// Whether block is one of the objects made here.
  bool holds(const MBM_DenseStandAloneMatrix* block) const;
  /// Destroys block: in place when it was made here, else by delete; nothing for null.
  void release(MBM_DenseStandAloneMatrix* block);

  static constexpr unsigned maxBlocks = 9;

 private:
  // the block count, the block objects, their values; null until create succeeds
  void* storage = nullptr;
};
