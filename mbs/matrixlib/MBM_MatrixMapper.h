#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "MBM_SmallArrayPool.h"

class MBM_DenseMatrix;
class MBM_SparseMat_CSR3;

// The places of a mapper, one per target row written: up to four (the rows of the blocks of
// bodies and locks) inside the mapper, more in an array of their own.
class MBM_MapperPlaces {
 public:
  MBM_MapperPlaces() = default;
  MBM_MapperPlaces(const MBM_MapperPlaces& other) { *this = other; }
  MBM_MapperPlaces& operator=(const MBM_MapperPlaces& other);

  /// count places, each value
  void assign(std::size_t count, double* value);
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  double** data() { return heap ? heap.get() : local; }
  double* const* data() const { return heap ? heap.get() : local; }
  double*& operator[](std::size_t i) { return data()[i]; }
  double* operator[](std::size_t i) const { return data()[i]; }
  double** begin() { return data(); }
  double** end() { return data() + count; }
  double* const* begin() const { return data(); }
  double* const* end() const { return data() + count; }

 private:
  static constexpr std::size_t localCount = 4;
  double* local[localCount] = {};
  std::unique_ptr<double*[]> heap;
  std::size_t count = 0;
};

// Connects a dense block with the places of its entries in the value array of a CSR3 matrix.
// The places are searched once, at construction; map then writes factor times each block
// entry straight into its place. While a mapper lives, the block keeps its array and leading
// dimension and the target keeps its arrays.
class MBM_MatrixMapper {
 public:
  MBM_MatrixMapper(MBM_DenseMatrix& block, MBM_SparseMat_CSR3& target, unsigned rowOffset,
                   unsigned colOffset, bool transposed);
  virtual ~MBM_MatrixMapper() = default;

#if !defined(__SANITIZE_ADDRESS__)
  // from the pool of MBM_SmallArrayPool.h, like the small matrices
  static void* operator new(std::size_t bytes) { return MBM_newPooledObject(bytes); }
  static void operator delete(void* object, std::size_t bytes) noexcept {
    MBM_deletePooledObject(object, bytes);
  }
#endif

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
  MBM_MapperPlaces places;
  /// false when a place is missing or the block has no array
  bool allPlacesFound;

 protected:
  // Address of the value of target entry (r, c), zero-based, when the count columns
  // c .. c + count - 1 are stored next to each other in row r from there; null otherwise.
  double* findPlace(unsigned r, unsigned c, unsigned count) const;
};
