#pragma once

#include <vector>

class MBM_DenseMatrix;
class MBM_SparseMat_CSR3;

// Connects a dense block with the places of its entries in the value array of a CSR3 matrix.
// The places are searched once, at construction; map then writes factor times each block
// entry straight into its place. While a mapper lives, the block keeps its array and leading
// dimension and the target keeps its arrays.
class MBM_MatrixMapper {
 public:
  MBM_MatrixMapper(MBM_DenseMatrix& block, MBM_SparseMat_CSR3& target, unsigned rowOffset,
                   unsigned colOffset, bool transposed);
  virtual ~MBM_MatrixMapper() = default;

  /// Assigns factor times the block entries to their places; nothing in the base.
  virtual void map(double factor);
  /// The writes of map as pairs, in map's order: map(f) sets *targets[i] = f * *sources[i]
  /// for every pair appended. Nothing in the base, whose map writes nothing.
  virtual void appendTransfers(std::vector<const double*>& sources,
                               std::vector<double*>& targets) const;

  MBM_DenseMatrix* block;
  double* blockData;
  int leadingDimension;
  unsigned numRows;
  unsigned numCols;
  MBM_SparseMat_CSR3* target;
  /// zero-based target row and column that receive block entry (0, 0)
  unsigned rowOffset;
  unsigned colOffset;
  bool transposed;
  /// per target row written: the address of its first mapped value, or null when the target
  /// pattern lacks an entry of that row (then map skips the row)
  std::vector<double*> places;
  /// false when a place is missing or the block has no array
  bool allPlacesFound;

 protected:
  // Address of the value of target entry (r, c), zero-based, when the count columns
  // c .. c + count - 1 are stored next to each other in row r from there; null otherwise.
  double* findPlace(unsigned r, unsigned c, unsigned count) const;
};
