#pragma once

#include <cstddef>
#include <vector>

class MBM_DenseStandAloneMatrix;
class MBM_MatrixMapper;
class MBM_SparseMat_CSR3;
class MBS_General_CqT;

// Helpers shared by the mappers of the global matrix's pieces and by the map procedures that
// own them. Starts are zero-based target rows and columns.

/// A new mapper of block into matrix: a diagonal block maps its diagonal to
/// (firstRow + i, firstCol + i); any other block maps entry (i, j) to (firstRow + i,
/// firstCol + j), or to (firstRow + j, firstCol + i) when transposed. Owned by the caller.
MBM_MatrixMapper* MBS_newBlockMapper(MBM_DenseStandAloneMatrix& block, MBM_SparseMat_CSR3& matrix,
                                     unsigned firstRow, unsigned firstCol, bool transposed);

/// The places a mapper of MBS_newBlockMapper finds for a block of rows x cols with values,
/// diagonal or not, without making it: places[d] receives the address of the first value that
/// block row d (column d when transposed, diagonal entry d of a diagonal block) is written to,
/// null when the pattern lacks it. Returns the mapper's allPlacesFound.
bool MBS_findBlockPlaces(unsigned rows, unsigned cols, bool diagonal,
                         const MBM_SparseMat_CSR3& matrix, unsigned firstRow, unsigned firstCol,
                         bool transposed, std::vector<double*>& places);

/// The blocks of a C_q^T piece as its pattern and its writes read them, taken at once, so that
/// a walk over many pieces does not load every piece and block again.
struct MBS_CqTBlocks {
  /// the values of block k (t, r, f), null when it has none
  const double* data[3];
  unsigned rows[3];
  unsigned cols[3];
  /// the piece's subOffset(k)
  unsigned subOffset[3];
  bool present[3];
  bool diagonal[3];
};
MBS_CqTBlocks MBS_blocksOfCqT(const MBS_General_CqT& piece);
/// The number of pairs the pattern of the blocks lists, the most their writes can be.
std::size_t MBS_entriesOfCqT(const MBS_CqTBlocks& blocks);

/// The one-based (row, column) pairs of a matrix pattern, taken in two passes without storing
/// them: the first counts the pairs of each row (counts[row], row one-based, numRows + 1
/// values), the second writes the column of each pair at the next place of its row,
/// columnIndex[next[row - 1]++ - 1] (next one-based, numRows values). A pair outside
/// numRows x numCols is not taken but noted.
struct MBS_PatternRows {
  unsigned numRows = 0;
  unsigned numCols = 0;
  int* counts = nullptr;
  int* next = nullptr;
  int* columnIndex = nullptr;
  bool outside = false;
  void add(unsigned row, unsigned col) { addRun(row, col, 1); }
  /// the pairs (row, firstCol) .. (row, firstCol + count - 1), in that order
  void addRun(unsigned row, unsigned firstCol, unsigned count) {
    if (count == 0) return;
    if (row < 1 || row > numRows || firstCol < 1 || firstCol > numCols ||
        count - 1 > numCols - firstCol) {
      outside = true;
      return;
    }
    if (next == nullptr) {
      counts[row] += static_cast<int>(count);
      return;
    }
    int* place = columnIndex + (next[row - 1] - 1);
    for (unsigned q = 0; q < count; ++q) place[q] = static_cast<int>(firstCol + q);
    next[row - 1] += static_cast<int>(count);
  }
};

/// The one-based (row, column) pairs of MBS_General_CqT::appendTransposedPattern.
void MBS_appendCqTPattern(const MBS_CqTBlocks& blocks, std::vector<unsigned>& rows,
                          std::vector<unsigned>& cols, unsigned physicalRowStart,
                          unsigned constraintColStart);
/// The same pairs into pattern, or with row and column swapped (asCq) as the transposed
/// placement lists them; the pairs of one row keep their order.
void MBS_appendCqTPattern(const MBS_CqTBlocks& blocks, MBS_PatternRows& pattern,
                          unsigned physicalStart, unsigned constraintStart, bool asCq);

/// Fills the three sub-mappers (t, r, f) of a C_q^T piece, null for absent blocks: as C_q^T
/// block k starts at (physicalStart + subOffset(k), constraintStart); asCq places it
/// transposed at (constraintStart, physicalStart + subOffset(k)). A null piece or matrix
/// leaves subMappers untouched.
void MBS_createCqTSubMappers(MBS_General_CqT* piece, MBM_SparseMat_CSR3* matrix,
                             unsigned physicalStart, unsigned constraintStart, bool asCq,
                             MBM_MatrixMapper* subMappers[3]);

/// False when a present one of the count sub-mappers misses a place.
bool MBS_allPlacesFound(const MBM_MatrixMapper* const* subMappers, unsigned count);

/// map(factor) of each present one of the count sub-mappers, in order.
void MBS_mapSubMappers(MBM_MatrixMapper* const* subMappers, unsigned count, double factor);

/// The writes of sub-mappers' maps as pairs, in map order: map(f) sets
/// values[targets[i]] = f * *sources[i], so that a procedure maps all its pieces in one plain
/// loop instead of walking mapper, sub-mapper and place objects.
struct MBS_MapTransfers {
  std::vector<const double*> sources;
  /// positions in the value array of the sub-mappers' target matrix
  std::vector<unsigned> targets;
  double* values = nullptr;
  /// the sources as runs of consecutive values, which the maps read in place of the list;
  /// made by shrink when they are at most half as many as the sources, cleared by append
  struct SourceRun {
    const double* first;
    std::size_t count;
  };
  std::vector<SourceRun> runs;
  /// runs of consecutive sources to consecutive targets, which map reads in place of the
  /// runs and the targets; made by shrink when they are at most a quarter as many as the
  /// sources, cleared by append
  struct Block {
    const double* first;
    unsigned target;
    unsigned count;
  };
  std::vector<Block> blocks;
  /// as the second set of a pair whose runs map to consecutive targets: the first target of
  /// each run, which mapTransferPair reads in place of the targets; made by release
  std::vector<unsigned> runTargets;
  /// the target addresses of one sub-mapper while append converts them to positions; kept
  /// from one append to the next, freed by shrink
  std::vector<double*> places;
  /// the pairs of each present one of the count sub-mappers, in order; all sub-mappers of
  /// one set of transfers write into the same matrix
  void append(const MBM_MatrixMapper* const* subMappers, unsigned count);
  /// The pairs of the sub-mappers MBS_createCqTSubMappers makes for piece, in order, without
  /// making them; false when one would miss a place. Nothing for a null piece or matrix.
  bool appendCqT(const MBS_General_CqT* piece, const MBM_SparseMat_CSR3* matrix,
                 unsigned physicalStart, unsigned constraintStart, bool asCq);
  /// The same from the piece's blocks taken before.
  bool appendCqT(const MBS_CqTBlocks& blocks, const MBM_SparseMat_CSR3& matrix,
                 unsigned physicalStart, unsigned constraintStart, bool asCq);
  /// Gives back the room the appends left unused and makes the runs and the blocks.
  void shrink();
  void map(double factor) const;
  /// How the transfers are mapped from now on: on their own (map), or as the first or the
  /// second set of MBS_mapTransferPair.
  enum Use { alone, firstOfPair, secondOfPair };
  /// Frees the lists that the maps of use do not read (a second set whose runs map to
  /// consecutive targets keeps one target per run); the transfers are then mapped that way
  /// only, and no longer compared by MBS_haveSameSources.
  void release(Use use);
};

/// True when a and b transfer the same sources in the same order, as the maps of one piece list
/// placed as C_q^T and as C_q do.
bool MBS_haveSameSources(const MBS_MapTransfers& a, const MBS_MapTransfers& b);

/// a.map(factorA) and b.map(factorB) in one walk, each source read once; a and b have the same
/// sources.
void MBS_mapTransferPair(const MBS_MapTransfers& a, double factorA, const MBS_MapTransfers& b,
                         double factorB);
