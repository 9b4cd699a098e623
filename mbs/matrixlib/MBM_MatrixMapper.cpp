/*
 * Finds where entries of a dense block live in the value array of a sparse matrix. The base
 * constructor records block, target and offsets but leaves places empty; findPlace is there for
 * derived mappers to look the addresses up.
 */
#include "MBM_MatrixMapper.h"

#include <algorithm>

#include "MBM_DenseMatrix.h"
#include "MBM_SparseMat_CSR3.h"

MBM_MatrixMapper::MBM_MatrixMapper(MBM_DenseMatrix& blockMatrix, MBM_SparseMat_CSR3& targetMatrix,
                                   unsigned rowOff, unsigned colOff, bool trans)
    : block(&blockMatrix),
      blockData(blockMatrix.data),
      leadingDimension(static_cast<int>(blockMatrix.getLeadingDimension())),
      numRows(blockMatrix.numRows),
      numCols(blockMatrix.numCols),
      target(&targetMatrix),
      rowOffset(rowOff),
      colOffset(colOff),
      transposed(trans),
      allPlacesFound(blockMatrix.data != nullptr) {}

MBM_MapperPlaces& MBM_MapperPlaces::operator=(const MBM_MapperPlaces& other) {
  if (&other == this) return *this;
  // Sizes this object's own storage first; the copied pointers still lead to the same target
  // values.
  assign(other.count, nullptr);
  for (std::size_t i = 0; i < count; ++i) (*this)[i] = other[i];
  return *this;
}

void MBM_MapperPlaces::assign(std::size_t n, double* value) {
  // Must precede the writes, since operator[] picks heap or local by it: 4 places stay local, 5 go
  // to the heap.
  heap.reset(n > localCount ? new double*[n] : nullptr);
  count = n;
  for (std::size_t i = 0; i < n; ++i) (*this)[i] = value;
}

void MBM_MatrixMapper::map(double) {}

void MBM_MatrixMapper::appendTransfers(std::vector<const double*>&, std::vector<double*>&) const {}

double* MBM_MatrixMapper::findPlace(unsigned r, unsigned c, unsigned count) const {
  if (!target->rowStart || !target->values || r >= target->numRows) return nullptr;
  // Row starts are one-based: starts 1 and 3 delimit columnIndex[0] and columnIndex[1]. The search
  // needs ascending columns within a row.
  const int* first = target->columnIndex + (target->rowStart[r] - 1);
  const int* last = target->columnIndex + (target->rowStart[r + 1] - 1);
  // lower bound of the one-based column c + 1 within the row
  const long long wanted = static_cast<long long>(c) + 1;
  const int* found = std::lower_bound(first, last, wanted,
                                      [](int column, long long value) { return column < value; });
  if (last - found < static_cast<long long>(count)) return nullptr;
  // With stored columns 2, 3, 5 and c = 1, a count of 2 succeeds, but 3 fails because 5 stands
  // where 4 is wanted.
  for (unsigned k = 0; k < count; ++k) {
    if (found[k] != wanted + k) return nullptr;
  }
  return target->values + (found - target->columnIndex);
}
