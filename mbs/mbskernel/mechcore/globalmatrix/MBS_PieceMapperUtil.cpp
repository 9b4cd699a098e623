/*
 * Looks up where the entries of dense blocks, placed at a given first row and column, lie in the
 * value array of a CSR3 matrix, and copies scaled block values there. One description of the three
 * blocks of a C_q^T piece feeds the sparsity patterns, the entry count and the transfer lists. A
 * transfer set is filled by its append methods with source addresses and target indices, can then
 * be packed by shrink, thinned by release for one kind of use, and is replayed by map or, for two
 * sets with equal sources, by the pair function. A replay assigns factor times source, so it does
 * not accumulate. Offsets passed in are zero-based, while patterns and the matrix's index arrays
 * are one-based.
 */
#include "MBS_PieceMapperUtil.h"

#include <algorithm>

#include "MBM_DenseMatMainDiag_2_CSR3_Mapper.h"
#include "MBM_DenseStandAloneMatrix.h"
#include "MBM_Dense_2_CSR3_Mapper.h"
#include "MBM_DiagonalDenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"
#include "MBS_General_CqT.h"

namespace {

// Address of the value of matrix entry (r, c), zero-based, when the count columns
// c .. c + count - 1 are stored next to each other in row r from there; null otherwise. The
// mappers' own search.
double* placeOf(const MBM_SparseMat_CSR3& matrix, unsigned r, unsigned c, unsigned count) {
  if (!matrix.rowStart || !matrix.values || r >= matrix.numRows) return nullptr;
  // rowStart holds one-based positions: with rowStart = {1, 3, 6}, row 1 occupies indices 2 to 4
  // of columnIndex and values.
  const int* first = matrix.columnIndex + (matrix.rowStart[r] - 1);
  const int* last = matrix.columnIndex + (matrix.rowStart[r + 1] - 1);
  // Widened before the 1 is added, so the sum cannot wrap and the comparisons with the signed
  // column numbers stay signed.
  const long long wanted = static_cast<long long>(c) + 1;
  // The binary search relies on the columns of a row being stored in ascending order.
  const int* found = std::lower_bound(first, last, wanted,
                                      [](int column, long long value) { return column < value; });
  // Covers a column past the row's last one (found == last) and keeps the loop below from reading
  // into the next row.
  if (last - found < static_cast<long long>(count)) return nullptr;
  // lower_bound may stop at a larger column, which fails here at k = 0. For stored columns 2 4 5,
  // c = 3 and count = 2 match 4 5, while c = 1 and count = 2 fail at the 4.
  for (unsigned k = 0; k < count; ++k)
    if (found[k] != wanted + k) return nullptr;
  // columnIndex and values run parallel, so the index of the column is also the index of its
  // value.
  return matrix.values + (found - matrix.columnIndex);
}

// MBS_findBlockPlaces for a block of rows x cols with or without values
bool findPlaces(unsigned blockRows, unsigned blockCols, bool diagonal, bool hasData,
                const MBM_SparseMat_CSR3& matrix, unsigned firstRow, unsigned firstCol,
                bool transposed, std::vector<double*>& places) {
  // A block without values still gets its places looked up, but the result is false.
  bool found = hasData;
  // The transposed flag plays no part here: entry (i, i) is its own transpose, and firstRow and
  // firstCol already name the target position.
  if (diagonal) {
    places.assign(blockRows, nullptr);
    for (unsigned i = 0; i < blockRows; ++i) {
      // a non-square block has no diagonal entry (i, i) beyond its last column
      if (i < blockCols) places[i] = placeOf(matrix, firstRow + i, firstCol + i, 1);
      if (!places[i]) found = false;
    }
    return found;
  }
  // target rows written and the number of consecutive values in each
  const unsigned rows = transposed ? blockCols : blockRows;
  // A 2 x 3 block written transposed fills 3 target rows of 2 consecutive values each.
  const unsigned width = transposed ? blockRows : blockCols;
  places.assign(rows, nullptr);
  // Rows without entries have nothing to find, so their null places do not count as a failure.
  if (width == 0) return found;
  for (unsigned d = 0; d < rows; ++d) {
    // One missing column leaves the whole row without a place. The loop goes on, so the other rows
    // still get theirs.
    places[d] = placeOf(matrix, firstRow + d, firstCol, width);
    if (!places[d]) found = false;
  }
  return found;
}

// pair(row, column) for the one-based pairs of the blocks placed as C_q^T
template <class Pair>
void forEachCqTPair(const MBS_CqTBlocks& blocks, unsigned physicalRowStart,
                    unsigned constraintColStart, Pair&& pair) {
  for (unsigned k = 0; k < 3; ++k) {
    if (!blocks.present[k]) continue;
    // one-based first physical row of the block
    const unsigned first = physicalRowStart + 1 + blocks.subOffset[k];
    if (blocks.diagonal[k]) {
      for (unsigned i = 0; i < blocks.cols[k]; ++i) pair(first + i, constraintColStart + 1 + i);
      continue;
    }
    // column by column
    for (unsigned j = 0; j < blocks.cols[k]; ++j)
      for (unsigned i = 0; i < blocks.rows[k]; ++i) pair(first + i, constraintColStart + 1 + j);
  }
}

// Both lists grow in step, so position n of rows and cols together is one pair. Existing contents
// are kept.
template <class Index>
void appendPattern(const MBS_CqTBlocks& blocks, std::vector<Index>& rows, std::vector<Index>& cols,
                   unsigned physicalRowStart, unsigned constraintColStart) {
  forEachCqTPair(blocks, physicalRowStart, constraintColStart, [&](unsigned row, unsigned col) {
    rows.push_back(static_cast<Index>(row));
    cols.push_back(static_cast<Index>(col));
  });
}

}  // namespace

// The result depends on the places alone, since no block values are involved. places is
// overwritten, with one pointer per target row, or per diagonal entry of a diagonal block.
bool MBS_findBlockPlaces(unsigned rows, unsigned cols, bool diagonal,
                         const MBM_SparseMat_CSR3& matrix, unsigned firstRow, unsigned firstCol,
                         bool transposed, std::vector<double*>& places) {
  return findPlaces(rows, cols, diagonal, true, matrix, firstRow, firstCol, transposed, places);
}

// Takes over the data pointers, not the values, so the description holds only while the piece's
// blocks keep their storage and shape.
MBS_CqTBlocks MBS_blocksOfCqT(const MBS_General_CqT& piece) {
  MBS_CqTBlocks blocks;
  for (unsigned k = 0; k < 3; ++k) {
    const MBM_DenseStandAloneMatrix* block = piece.blocks[k];
    blocks.present[k] = block != nullptr;
    blocks.data[k] = block != nullptr ? block->data : nullptr;
    blocks.rows[k] = block != nullptr ? block->numRows : 0;
    blocks.cols[k] = block != nullptr ? block->numCols : 0;
    blocks.diagonal[k] = block != nullptr && block->isDiagonal();
    blocks.subOffset[k] = piece.subOffset(k);
  }
  return blocks;
}

// Equals the number of pairs the pattern functions list: a diagonal 3 x 3 block counts 3, a full 3
// x 2 block 6. The cast keeps the product from overflowing unsigned.
std::size_t MBS_entriesOfCqT(const MBS_CqTBlocks& blocks) {
  std::size_t count = 0;
  for (unsigned k = 0; k < 3; ++k) {
    if (!blocks.present[k]) continue;
    count += blocks.diagonal[k] ? blocks.cols[k]
                                : static_cast<std::size_t>(blocks.rows[k]) * blocks.cols[k];
  }
  return count;
}

void MBS_appendCqTPattern(const MBS_CqTBlocks& blocks, std::vector<unsigned>& rows,
                          std::vector<unsigned>& cols, unsigned physicalRowStart,
                          unsigned constraintColStart) {
  appendPattern(blocks, rows, cols, physicalRowStart, constraintColStart);
}

// Works by matrix rows, so as C_q^T a full block is listed row by row, not column by column as in
// the overload with two lists. With physicalStart 6, subOffset 3, constraintStart 10 and asCq, a 4
// x 2 block gives rows 11 and 12, each with 4 columns from column 10.
void MBS_appendCqTPattern(const MBS_CqTBlocks& blocks, MBS_PatternRows& pattern,
                          unsigned physicalStart, unsigned constraintStart, bool asCq) {
  for (unsigned k = 0; k < 3; ++k) {
    if (!blocks.present[k]) continue;
    // one-based first physical row and first constraint column of the block
    const unsigned first = physicalStart + 1 + blocks.subOffset[k];
    const unsigned firstConstraint = constraintStart + 1;
    if (blocks.diagonal[k]) {
      // The column moves on with the row, so a diagonal block has no runs and is added pair by
      // pair.
      for (unsigned i = 0; i < blocks.cols[k]; ++i) {
        if (asCq)
          pattern.add(firstConstraint + i, first + i);
        else
          pattern.add(first + i, firstConstraint + i);
      }
      continue;
    }
    // a physical row holds the block's columns, a constraint row (transposed) its rows
    if (asCq)
      for (unsigned j = 0; j < blocks.cols[k]; ++j)
        pattern.addRun(firstConstraint + j, first, blocks.rows[k]);
    else
      for (unsigned i = 0; i < blocks.rows[k]; ++i)
        pattern.addRun(first + i, firstConstraint, blocks.cols[k]);
  }
}

// The caller owns the returned mapper. For a diagonal block transposed is dropped, so the caller
// must pass firstRow and firstCol already exchanged, as the asCq branch of MBS_createCqTSubMappers
// does.
MBM_MatrixMapper* MBS_newBlockMapper(MBM_DenseStandAloneMatrix& block, MBM_SparseMat_CSR3& matrix,
                                     unsigned firstRow, unsigned firstCol, bool transposed) {
  if (block.isDiagonal())
    return new MBM_DenseMatMainDiag_2_CSR3_Mapper(block, matrix, firstRow, firstCol);
  return new MBM_Dense_2_CSR3_Mapper(block, matrix, firstRow, firstCol, transposed);
}

void MBS_createCqTSubMappers(MBS_General_CqT* piece, MBM_SparseMat_CSR3* matrix,
                             unsigned physicalStart, unsigned constraintStart, bool asCq,
                             MBM_MatrixMapper* subMappers[3]) {
  // On a null argument, and for an absent block below, the slots are left as they are. The caller
  // must therefore pass an array filled with nulls, because the functions that read it take null
  // to mean no block.
  if (!piece || !matrix) return;
  for (unsigned k = 0; k < 3; ++k) {
    MBM_DenseStandAloneMatrix* block = piece->blocks[k];
    if (!block) continue;
    const unsigned firstPhysical = physicalStart + piece->subOffset(k);
    if (asCq)
      // block entry (i, j) -> (constraintStart + j, firstPhysical + i)
      subMappers[k] = MBS_newBlockMapper(*block, *matrix, constraintStart, firstPhysical, true);
    else
      subMappers[k] = MBS_newBlockMapper(*block, *matrix, firstPhysical, constraintStart, false);
  }
}

// A null slot stands for an absent block and does not count as a miss.
bool MBS_allPlacesFound(const MBM_MatrixMapper* const* subMappers, unsigned count) {
  for (unsigned k = 0; k < count; ++k)
    if (subMappers[k] != nullptr && !subMappers[k]->allPlacesFound) return false;
  return true;
}

void MBS_mapSubMappers(MBM_MatrixMapper* const* subMappers, unsigned count, double factor) {
  for (unsigned k = 0; k < count; ++k)
    if (subMappers[k] != nullptr) subMappers[k]->map(factor);
}

void MBS_MapTransfers::append(const MBM_MatrixMapper* const* subMappers, unsigned count) {
  // runs and blocks describe the lists as shrink last saw them, and map prefers them to the lists,
  // so they would hide the transfers added here.
  runs.clear();
  blocks.clear();
  for (unsigned k = 0; k < count; ++k) {
    const MBM_MatrixMapper* mapper = subMappers[k];
    if (mapper == nullptr || mapper->target == nullptr) continue;
    places.clear();
    mapper->appendTransfers(sources, places);
    // The set keeps a single values pointer and stores targets as indices into it, so whatever is
    // appended to one set must map into the same value array.
    values = mapper->target->values;
    for (double* place : places) targets.push_back(static_cast<unsigned>(place - values));
  }
}

namespace {

// the pairs of a block of rows x cols at data (packed), placed as MBS_newBlockMapper's mapper
// places it; its allPlacesFound
bool appendBlockPairs(MBS_MapTransfers& t, const double* data, unsigned rows, unsigned cols,
                      bool diagonal, const MBM_SparseMat_CSR3& matrix, unsigned firstRow,
                      unsigned firstCol, bool transposed) {
  t.runs.clear();
  t.blocks.clear();
  const bool found = findPlaces(rows, cols, diagonal, data != nullptr, matrix, firstRow, firstCol,
                                transposed, t.places);
  t.values = matrix.values;
  // found is already false here, and there are no source addresses to list.
  if (data == nullptr) return found;
  // Blocks are packed column by column, entry (r, c) at data + c * rows + r. The diagonal
  // therefore advances by rows + 1: offsets 0, 4, 8 in a 3 x 3 block.
  const std::size_t ld = rows;
  const std::vector<double*>& places = t.places;
  // the mappers' order: the diagonal, or the block column by column
  if (diagonal) {
    for (unsigned i = 0; i < rows; ++i) {
      // An entry without a place is left out of both lists, which keeps them parallel. The caller
      // learns of it through the result.
      if (places[i] == nullptr) continue;
      t.sources.push_back(data + i * (ld + 1));
      t.targets.push_back(static_cast<unsigned>(places[i] - t.values));
    }
    return found;
  }
  for (unsigned c = 0; c < cols; ++c) {
    const double* column = data + c * ld;
    for (unsigned r = 0; r < rows; ++r) {
      // Transposed, the block column selects the target row and the block row the offset within
      // it. Entry (1, 2) of a 2 x 3 block is read at data + 5 and written at places[2] + 1.
      const double* place = transposed ? places[c] : places[r];
      if (place == nullptr) continue;
      t.sources.push_back(column + r);
      t.targets.push_back(static_cast<unsigned>(place - t.values) + (transposed ? r : c));
    }
  }
  return found;
}

}  // namespace

bool MBS_MapTransfers::appendCqT(const MBS_General_CqT* piece, const MBM_SparseMat_CSR3* matrix,
                                 unsigned physicalStart, unsigned constraintStart, bool asCq) {
  // Nothing to place counts as success.
  if (!piece || !matrix) return true;
  return appendCqT(MBS_blocksOfCqT(*piece), *matrix, physicalStart, constraintStart, asCq);
}

bool MBS_MapTransfers::appendCqT(const MBS_CqTBlocks& blocks, const MBM_SparseMat_CSR3& matrix,
                                 unsigned physicalStart, unsigned constraintStart, bool asCq) {
  bool found = true;
  for (unsigned k = 0; k < 3; ++k) {
    if (!blocks.present[k]) continue;
    const unsigned firstPhysical = physicalStart + blocks.subOffset[k];
    const bool placed =
        asCq ? appendBlockPairs(*this, blocks.data[k], blocks.rows[k], blocks.cols[k],
                                blocks.diagonal[k], matrix, constraintStart, firstPhysical, true)
             : appendBlockPairs(*this, blocks.data[k], blocks.rows[k], blocks.cols[k],
                                blocks.diagonal[k], matrix, firstPhysical, constraintStart, false);
    // A miss does not end the loop, so the remaining blocks are still appended.
    if (!placed) found = false;
  }
  return found;
}

// Belongs after the last append, since a later append discards the runs and blocks made here.
void MBS_MapTransfers::shrink() {
  std::vector<double*>().swap(places);
  sources.shrink_to_fit();
  targets.shrink_to_fit();
  runs.clear();
  blocks.clear();
  // Packing pairs sources and targets by position, so it needs lists of equal length.
  if (targets.size() != sources.size()) return;
  // counted first, so that each list is sized once and only kept when it pays
  std::size_t runCount = 0, blockCount = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const bool nextSource = i > 0 && sources[i - 1] + 1 == sources[i];
    if (!nextSource) ++runCount;
    // A block ends where its source run ends or where the targets jump. Sources p, p+1, p+2 with
    // targets 5, 6, 9 make one run but two blocks.
    if (!nextSource || targets[i - 1] + 1 != targets[i]) ++blockCount;
  }
  // Runs are kept when they average at least two transfers: 12 transfers in 6 runs qualify, in 7
  // they do not. The decision depends on the sources alone, so sets with equal sources get equal
  // runs.
  if (2 * runCount <= sources.size()) {
    runs.reserve(runCount);
    for (const double* source : sources) {
      if (!runs.empty() && runs.back().first + runs.back().count == source)
        ++runs.back().count;
      else
        runs.push_back({source, 1});
    }
  }
  // Blocks need an average of at least four transfers: 12 transfers in 3 blocks qualify, in 4 they
  // do not.
  if (4 * blockCount <= sources.size()) {
    blocks.reserve(blockCount);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (!blocks.empty()) {
        Block& last = blocks.back();
        if (last.first + last.count == sources[i] && last.target + last.count == targets[i]) {
          ++last.count;
          continue;
        }
      }
      blocks.push_back({sources[i], targets[i], 1});
    }
  }
}

// Frees the lists that the given use does not read. Afterwards the set can be replayed only in
// that role, and a second set only together with its first.
void MBS_MapTransfers::release(Use use) {
  // map reads the blocks, else the runs and the targets, else the sources and the targets; a
  // pair reads the runs or else the sources of its first set and the targets of both
  const bool keepBlocks = use == alone;
  const bool keepTargets = use != alone || blocks.empty();
  const bool keepRuns = use != secondOfPair && (use == firstOfPair || blocks.empty());
  // Runs already hold the source addresses. The second set of a pair keeps neither runs nor
  // sources, because the first supplies them.
  const bool keepSources = keepRuns && runs.empty();
  if (!keepBlocks) std::vector<Block>().swap(blocks);
  if (use == secondOfPair && !runs.empty() && targets.size() == sources.size()) {
    // the runs are those of the first set, whose sources are the same
    std::vector<unsigned> firstTargets;
    firstTargets.reserve(runs.size());
    std::size_t i = 0;
    bool consecutive = true;
    for (const SourceRun& run : runs) {
      firstTargets.push_back(targets[i]);
      for (std::size_t j = 1; j < run.count && consecutive; ++j)
        consecutive = targets[i + j] == targets[i] + j;
      i += run.count;
    }
    // One target per run is then enough: runs of 3 and 2 with targets 7 8 9 20 21 shrink to 7 and
    // 20. A single gap in any run keeps the full target list.
    if (consecutive) {
      runTargets.swap(firstTargets);
      std::vector<unsigned>().swap(targets);
    }
  }
  if (!keepTargets) std::vector<unsigned>().swap(targets);
  if (!keepRuns) std::vector<SourceRun>().swap(runs);
  if (!keepSources) std::vector<const double*>().swap(sources);
}

namespace {

// The sources lie in the pieces' blocks, scattered over the heap; their addresses are listed,
// so the loads of the source this many transfers ahead are started early.
const std::size_t sourcesAhead = 128;
// with the sources in runs, the runs this many ahead
const std::size_t runsAhead = 16;

}  // namespace

void MBS_MapTransfers::map(double factor) const {
  if (!blocks.empty()) {
    const std::size_t m = blocks.size();
    for (std::size_t r = 0; r < m; ++r) {
      if (r + runsAhead < m) {
        const Block& next = blocks[r + runsAhead];
        __builtin_prefetch(next.first);
        // The last value is prefetched too, as a run may extend into another cache line.
        __builtin_prefetch(next.first + next.count - 1);
      }
      const Block& block = blocks[r];
      double* target = values + block.target;
      for (unsigned j = 0; j < block.count; ++j) target[j] = factor * block.first[j];
    }
    return;
  }
  if (!runs.empty()) {
    const std::size_t m = runs.size();
    // Runs carry no targets, so one cursor walks the target list across them, in the order the
    // transfers were appended.
    const unsigned* target = targets.data();
    for (std::size_t r = 0; r < m; ++r) {
      if (r + runsAhead < m) {
        const SourceRun& next = runs[r + runsAhead];
        __builtin_prefetch(next.first);
        __builtin_prefetch(next.first + next.count - 1);
      }
      const double* source = runs[r].first;
      for (std::size_t j = 0; j < runs[r].count; ++j) values[*target++] = factor * source[j];
    }
    return;
  }
  const std::size_t n = targets.size();
  // Guards the unsigned subtraction and bounds the prefetch index: n = 200 prefetches for i < 72,
  // n = 100 not at all.
  const std::size_t ahead = n > sourcesAhead ? n - sourcesAhead : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < ahead) __builtin_prefetch(sources[i + sourcesAhead]);
    values[targets[i]] = factor * *sources[i];
  }
}

// Compares source addresses, not the values behind them. Ask before release, which may empty the
// lists compared here.
bool MBS_haveSameSources(const MBS_MapTransfers& a, const MBS_MapTransfers& b) {
  return a.sources == b.sources && a.targets.size() == a.sources.size() &&
         b.targets.size() == b.sources.size();
}

// Requires sets that MBS_haveSameSources accepted: sources, runs and the transfer count are taken
// from a alone, and b supplies just its targets and values.
void MBS_mapTransferPair(const MBS_MapTransfers& a, double factorA, const MBS_MapTransfers& b,
                         double factorB) {
  const std::size_t n = a.targets.size();
  const double* const* sources = a.sources.data();
  const unsigned* targetsA = a.targets.data();
  const unsigned* targetsB = b.targets.data();
  double* valuesA = a.values;
  double* valuesB = b.values;
  if (!a.runs.empty()) {
    const std::size_t m = a.runs.size();
    // True when release reduced b to one target per run. Otherwise b still has its full target
    // list, walked in step with that of a.
    const bool byRunsB = b.runTargets.size() == m;
    for (std::size_t r = 0; r < m; ++r) {
      if (r + runsAhead < m) {
        const MBS_MapTransfers::SourceRun& next = a.runs[r + runsAhead];
        __builtin_prefetch(next.first);
        __builtin_prefetch(next.first + next.count - 1);
      }
      const double* source = a.runs[r].first;
      if (byRunsB) {
        double* runB = valuesB + b.runTargets[r];
        for (std::size_t j = 0; j < a.runs[r].count; ++j) {
          // Each source is loaded once for both matrices, which is what the pairing saves over two
          // calls of map.
          const double x = source[j];
          valuesA[*targetsA++] = factorA * x;
          runB[j] = factorB * x;
        }
        continue;
      }
      for (std::size_t j = 0; j < a.runs[r].count; ++j) {
        const double x = source[j];
        valuesA[*targetsA++] = factorA * x;
        valuesB[*targetsB++] = factorB * x;
      }
    }
    return;
  }
  const std::size_t ahead = n > sourcesAhead ? n - sourcesAhead : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < ahead) __builtin_prefetch(sources[i + sourcesAhead]);
    const double x = *sources[i];
    valuesA[targetsA[i]] = factorA * x;
    valuesB[targetsB[i]] = factorB * x;
  }
}
