#pragma once

#include <cstddef>

#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"

// The zero-filled general (and symmetric) blocks of one matrix piece in a single allocation, or
// in room the piece keeps inside itself (MBM_GeneralBlockRoom): a header, the block objects,
// then their values one block after the other (or the values in storage of the piece's owner).
// The blocks keep their usual behaviour (an allocate or placeArray moves a block's values
// elsewhere); one made here is destroyed through release, and the storage goes with this
// object, after its blocks.
class MBM_GeneralBlockStorage {
 public:
  MBM_GeneralBlockStorage() = default;
  MBM_GeneralBlockStorage(const MBM_GeneralBlockStorage&) = delete;
  MBM_GeneralBlockStorage& operator=(const MBM_GeneralBlockStorage&) = delete;
  ~MBM_GeneralBlockStorage();

  /// Makes count zero-filled general blocks, block k of rows[k] x cols[k] (both non-zero) into
  /// *slots[k]; false, with nothing made, when count is 0 or above maxBlocks, an element count
  /// reaches 2^32, the heap is exhausted or this storage holds blocks already. The storage is
  /// made in room when it fits in its roomBytes (room aligned as MBM_GeneralDenseMatrix and
  /// kept alive and freed by the caller, after this object), else on the heap. With values
  /// set, the blocks lie on consecutive parts of it (kept by the caller as long as they are
  /// used; set to 0 here) and the storage holds the objects only. Block k is made as an
  /// MBM_SymmetricDenseMatrix when bit k of symmetric is set (refused unless it is square).
  bool create(unsigned count, const unsigned* rows, const unsigned* cols,
              MBM_DenseStandAloneMatrix** const* slots, void* room = nullptr,
              std::size_t roomBytes = 0, double* values = nullptr, unsigned symmetric = 0);
  /// Whether block is one of the objects made here.
  bool holds(const MBM_DenseStandAloneMatrix* block) const;
  /// Destroys block: in place when it was made here, else by delete; nothing for null.
  void release(MBM_DenseStandAloneMatrix* block);

  static constexpr unsigned maxBlocks = 9;
  /// the bytes of a storage of objects blocks with values doubles in it
  static constexpr std::size_t bytesFor(unsigned objects, unsigned values) {
    return headerBytes + objects * sizeof(MBM_GeneralDenseMatrix) + values * sizeof(double);
  }

 private:
  // the block count and whether the storage is the heap's lead the storage, in room that keeps
  // the objects aligned
  static constexpr std::size_t headerBytes = alignof(MBM_GeneralDenseMatrix);
  struct Header {
    unsigned count;
    bool onHeap;
  };
  static_assert(sizeof(Header) <= headerBytes, "the header fits before the objects");
  static_assert(sizeof(MBM_SymmetricDenseMatrix) == sizeof(MBM_GeneralDenseMatrix) &&
                    alignof(MBM_SymmetricDenseMatrix) == alignof(MBM_GeneralDenseMatrix),
                "both kinds of block take the same room");

  // the header, the block objects, their values; null until create succeeds
  void* storage = nullptr;
};

/// Room inside a piece for the storage of its blocks: objects blocks with values doubles in
/// all. A base placed before the piece's matrix base, so that it exists first.
template <unsigned objects, unsigned values>
class MBM_GeneralBlockRoom {
 protected:
  void* blockRoom() { return room; }
  static constexpr std::size_t blockRoomBytes = MBM_GeneralBlockStorage::bytesFor(objects, values);

 private:
  alignas(MBM_GeneralDenseMatrix) unsigned char room[blockRoomBytes];
};
