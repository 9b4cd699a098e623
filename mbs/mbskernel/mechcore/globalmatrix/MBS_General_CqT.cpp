/*
 * Holds the up to three blocks of a C_q^T piece and lists their sparse positions. The constructor
 * tries one joint creation through blockStorage and falls back to single blocks. Afterwards
 * placeBlocks can move the values into memory of the caller, and deleteBlock can drop a group.
 * Both pattern functions use the same helper, with the roles of rows and columns exchanged for
 * C_q.
 */
#include "MBS_General_CqT.h"

#include <typeinfo>

#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_GeneralDenseMatrix.h"
#include "MBS_PieceMapperUtil.h"

MBS_General_CqT::MBS_General_CqT(unsigned rowsTrans, unsigned rowsRot, unsigned rowsFlex,
                                 unsigned nEquations, unsigned kinds, void* room,
                                 std::size_t roomBytes, double* values)
    : blocks{nullptr, nullptr, nullptr},
      rowsOfKind{rowsTrans, rowsRot, rowsFlex},
      numEquations(nEquations) {
  unsigned rows[3], cols[3], count = 0;
  MBM_DenseStandAloneMatrix** slots[3];
  for (unsigned k = 0; k < 3; ++k) {
    if (rowsOfKind[k] == 0 || numEquations == 0 || (kinds & kindBit(k)) == 0) continue;
    rows[count] = rowsOfKind[k];
    cols[count] = numEquations;
    // Skipped kinds take no slot, so index count may differ from k: without translational rows,
    // the rotational block is entry 0.
    slots[count++] = &blocks[k];
  }
  // With nothing to make, create is not called. The single-block path below does not use values,
  // so a caller who passed it cannot assume that the blocks lie there after this fallback.
  if (count == 0 || blockStorage.create(count, rows, cols, slots, room, roomBytes, values)) return;
  // too large for one allocation: each block alone, up to the first that fails
  for (unsigned k = 0; k < 3; ++k) {
    if (rowsOfKind[k] == 0 || numEquations == 0 || (kinds & kindBit(k)) == 0) continue;
    MBM_GeneralDenseMatrix* block = new MBM_GeneralDenseMatrix(rowsOfKind[k], numEquations, 0.0);
    if (block->errorCode != 0) {
      // a block without storage is not kept; the later blocks are not created
      delete block;
      allocationFailed = true;
      // Blocks already made stay in place, and the destructor releases them.
      break;
    }
    blocks[k] = block;
  }
}

MBS_General_CqT::~MBS_General_CqT() {
  for (auto& block : blocks) {
    blockStorage.release(block);
    block = nullptr;
  }
}

std::string MBS_General_CqT::errorText() const {
  return allocationFailed ? "Error: No allocation of memory possible, not in Excel" : "";
}

void MBS_General_CqT::update(double /*t*/, MBS_ModelPhysicalDofVector* /*q*/,
                             MBS_ModelPhysicalDofVector* /*qd*/,
                             MBS_ModelPhysicalDofVector* /*qdd*/) {}

void MBS_General_CqT::deleteBlock(unsigned kind) {
  if (kind > 2) return;
  blockStorage.release(blocks[kind]);
  // Cleared because the destructor releases each entry again.
  blocks[kind] = nullptr;
}

// Works in two passes, so that a refusal comes before any block has been moved. Blocks of 3 x 2
// and 4 x 2 without a flexible one need 14 doubles: the first starts at storage, the second at
// storage + 6.
bool MBS_General_CqT::placeBlocks(double* storage, unsigned capacity) {
  unsigned needed = 0;
  for (const MBM_DenseStandAloneMatrix* block : blocks) {
    if (block == nullptr) continue;
    // structured kinds keep their own arrays
    if (block->data == nullptr || typeid(*block) != typeid(MBM_GeneralDenseMatrix)) return false;
    needed += block->numRows * block->numCols;
  }
  // Null storage is refused even when no block is present; with storage given, a piece without
  // blocks succeeds trivially.
  if (storage == nullptr || needed > capacity) return false;
  double* next = storage;
  for (MBM_DenseStandAloneMatrix* block : blocks) {
    if (block == nullptr) continue;
    // The blocks keep pointing into storage from here on, so it must outlive their use.
    block->placeArray(next);
    next += block->numRows * block->numCols;
  }
  return true;
}

// Counts of the constructor are used, so deleting a block does not shift the later groups: with 3,
// 4, 6 the flexible group stays at 7. A kind above 2 gets the flexible offset too.
unsigned MBS_General_CqT::subOffset(unsigned kind) const {
  if (kind == 0) return 0;
  if (kind == 1) return rowsOfKind[0];
  return rowsOfKind[0] + rowsOfKind[1];
}

void MBS_General_CqT::appendTransposedPattern(const MBS_General_CqT* piece,
                                              std::vector<unsigned>& rows,
                                              std::vector<unsigned>& cols,
                                              unsigned physicalRowStart,
                                              unsigned constraintColStart) {
  if (piece)
    MBS_appendCqTPattern(MBS_blocksOfCqT(*piece), rows, cols, physicalRowStart, constraintColStart);
}

// With constraintRowStart 10, physicalColStart 20 and 3 translational rows, entry (1, 2) of the
// rotational block is listed as row 10 + 1 + 2 = 13, column 20 + 1 + 3 + 1 = 25.
void MBS_General_CqT::appendNonTransposedPattern(const MBS_General_CqT* piece,
                                                 std::vector<unsigned>& rows,
                                                 std::vector<unsigned>& cols,
                                                 unsigned constraintRowStart,
                                                 unsigned physicalColStart) {
  // C_q lists the pairs of C_q^T, each read the other way round
  if (piece)
    MBS_appendCqTPattern(MBS_blocksOfCqT(*piece), cols, rows, physicalColStart, constraintRowStart);
}
