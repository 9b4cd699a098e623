/*
 * Creates, replaces and releases the up to nine dense blocks of a body-body piece. The constructor
 * collects the wanted blocks in row-major order and asks blockStorage for all of them at once; if
 * that fails, it makes them singly. Later changes go through createBlock and deleteBlock.
 * Whichever way a block was made, it is given back through blockStorage, and a null entry in the
 * grid means there is nothing at that position.
 */
#include "MBS_GeneralBodyBodyMatrix.h"

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SkewSymmetricDenseMatrix.h"
#include "MBM_SymmetricDenseMatrix.h"

MBS_GeneralBodyBodyMatrix::MBS_GeneralBodyBodyMatrix(unsigned rowsTrans, unsigned rowsRot,
                                                     unsigned rowsFlex, unsigned colsTrans,
                                                     unsigned colsRot, unsigned colsFlex,
                                                     unsigned generalBlocks, void* room,
                                                     std::size_t roomBytes,
                                                     unsigned symmetricBlocks)
    : rowsOfKind{rowsTrans, rowsRot, rowsFlex}, colsOfKind{colsTrans, colsRot, colsFlex} {
  // Positions that get no block are not written again here, and the destructor passes all nine
  // entries to release, so each must start as null.
  for (auto& row : blocks)
    for (auto& block : row) block = nullptr;
  unsigned rows[9], cols[9], count = 0, symmetric = 0;
  MBM_DenseStandAloneMatrix** slots[9];
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      const unsigned kind = madeKind(r, c, generalBlocks, symmetricBlocks);
      if (kind == 0) continue;
      // The bit is the index in the compacted list, not blockBit. With row and column counts 3, 4,
      // 0 and all blocks wanted, the list is tt, tr, rt, rr: a symmetric rr sets bit 3, while its
      // blockBit is bit 4.
      if (kind == 2) symmetric |= 1u << count;
      rows[count] = rowsOfKind[r];
      cols[count] = colsOfKind[c];
      // The address of the grid entry is handed over, so that create can put the block pointer
      // straight into blocks.
      slots[count++] = &blocks[r][c];
    }
  }
  if (count == 0 ||
      blockStorage.create(count, rows, cols, slots, room, roomBytes, nullptr, symmetric))
    return;
  // too large for one allocation: each block alone, as far as they can be made
  createBlocksOneByOne(generalBlocks, symmetricBlocks);
}

// Decides for both creation paths which block a position gets, so that they agree. A symmetric
// request wins over a general one; with unequal counts, such as 3 x 4, it is passed over and the
// generalBlocks bit decides.
unsigned MBS_GeneralBodyBodyMatrix::madeKind(unsigned r, unsigned c, unsigned generalBlocks,
                                             unsigned symmetricBlocks) const {
  if (rowsOfKind[r] == 0 || colsOfKind[c] == 0) return 0;
  if ((symmetricBlocks & blockBit(r, c)) != 0 && rowsOfKind[r] == colsOfKind[c]) return 2;
  return (generalBlocks & blockBit(r, c)) != 0 ? 1 : 0;
}

// Blocks made before a failure stay in the grid and are usable; the failing position and those
// after it in row-major order stay null, which reads as zeros. Callers must therefore look at
// allocationFailed to tell a missing block from an intended zero.
void MBS_GeneralBodyBodyMatrix::createBlocksOneByOne(unsigned generalBlocks,
                                                     unsigned symmetricBlocks) {
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) {
      const unsigned kind = madeKind(r, c, generalBlocks, symmetricBlocks);
      if (kind == 0) continue;
      MBM_DenseStandAloneMatrix* block =
          kind == 2
              ? static_cast<MBM_DenseStandAloneMatrix*>(
                    new MBM_SymmetricDenseMatrix(rowsOfKind[r], 0.0))
              : new MBM_GeneralDenseMatrix(rowsOfKind[r], colsOfKind[c], 0.0);
      if (block->errorCode != 0) {
        // a block without storage is not kept; the later blocks are not created
        delete block;
        allocationFailed = true;
        return;
      }
      blocks[r][c] = block;
    }
  }
}

MBS_GeneralBodyBodyMatrix::~MBS_GeneralBodyBodyMatrix() {
  for (auto& row : blocks) {
    for (auto& block : row) {
      // Blocks from the shared allocation and blocks made singly with new both end here, so a
      // plain delete would be wrong for the shared ones.
      blockStorage.release(block);
      block = nullptr;
    }
  }
}

std::string MBS_GeneralBodyBodyMatrix::errorText() const {
  return allocationFailed ? "Error: No allocation of memory possible, not in Excel" : "";
}

void MBS_GeneralBodyBodyMatrix::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                                       MBS_ModelPhysicalDofVector* /*qd*/,
                                       MBS_ModelPhysicalDofVector* /*qdd*/,
                                       MBS_ModelConstraintDofVector* /*lambda*/) {}

// The row and column numbers are taken as given and not compared with rowsOfKind and colsOfKind,
// by which the mapper places blocks; the caller must keep them consistent. Only the general class
// uses cols.
void MBS_GeneralBodyBodyMatrix::createBlock(unsigned rowKind, unsigned colKind,
                                            const std::string& storageClass, unsigned rows,
                                            unsigned cols, double value) {
  if (rowKind > 2 || colKind > 2) return;
  // The old block goes first, so after a failed creation the position reads as zeros and not as
  // the former values.
  deleteBlock(rowKind, colKind);
  MBM_DenseStandAloneMatrix* block = nullptr;
  if (storageClass == "MBM_GeneralDenseMatrix") {
    block = new MBM_GeneralDenseMatrix(rows, cols, value);
  } else if (storageClass == "MBM_SymmetricDenseMatrix") {
    block = new MBM_SymmetricDenseMatrix(rows, value);
  } else if (storageClass == "MBM_DiagonalDenseMatrix") {
    block = new MBM_DiagonalDenseMatrix(rows, value);
  } else {
    // value below the diagonal, -value above, 0 on it
    block = new MBM_SkewSymmetricDenseMatrix(rows, value);
  }
  if (block->errorCode != 0) {
    // a block without storage must not be mapped or written: the position stays empty
    if (block->errorCode == MBM_AllocationTooLarge) allocationFailed = true;
    delete block;
    block = nullptr;
  }
  blocks[rowKind][colKind] = block;
}

void MBS_GeneralBodyBodyMatrix::deleteBlock(unsigned rowKind, unsigned colKind) {
  if (rowKind > 2 || colKind > 2) return;
  blockStorage.release(blocks[rowKind][colKind]);
  // The entry must be cleared, since the destructor and a later createBlock release whatever it
  // holds.
  blocks[rowKind][colKind] = nullptr;
}
