/*
 * Lets a block of a larger matrix be used as a matrix without copying. The constructor checks the
 * bounds once and points data at the block's first element; element access then steps from column
 * to column by the base's row count and checks nothing.
 */
#include "MBM_DenseSubMatrix.h"

#include <cstddef>
#include <cstdint>

MBM_DenseSubMatrix::MBM_DenseSubMatrix(unsigned rows, unsigned cols, unsigned rowOff,
                                       unsigned colOff, MBM_DenseMatrix& base)
    : MBM_DenseMatrix(rows, cols),
      baseMatrix(&base),
      leadingDimension(base.numRows),
      rowOffset(0),
      colOffset(0) {
  if (errorCode != 0) return;
  // 64-bit sums: offsets near 2^32 must not wrap back into the base
  if (static_cast<std::uint64_t>(rows) + rowOff > base.numRows ||
      static_cast<std::uint64_t>(cols) + colOff > base.numCols || !base.data) {
    setError(MBM_SubMatrixExceedsBase);
    return;
  }
  // With 10 base rows, offsets (2, 3) start the window at element 2 + 3*10 = 32.
  data = base.data + rowOff + static_cast<std::size_t>(colOff) * base.numRows;
}

double MBM_DenseSubMatrix::getValue(unsigned i, unsigned j) const {
  return data[i + j * leadingDimension];
}

bool MBM_DenseSubMatrix::setValue(unsigned i, unsigned j, double x) {
  data[i + j * leadingDimension] = x;
  if (isSymmetric()) data[j + i * leadingDimension] = x;
  return true;
}
