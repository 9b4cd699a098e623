/*
 * Keeps a square matrix skew-symmetric when it is filled or allocated with a value. The whole
 * array is written first, then the upper triangle takes the negated lower one and the diagonal
 * becomes zero: a value of 2 gives 2 at (1, 0) and -2 at (0, 1).
 */
#include "MBM_SkewSymmetricDenseMatrix.h"

MBM_SkewSymmetricDenseMatrix::MBM_SkewSymmetricDenseMatrix(unsigned n, double value)
    : MBM_DenseStandAloneMatrix(n, n) {
  allocateSquare(n, value);
}

void MBM_SkewSymmetricDenseMatrix::fill(const std::string& pattern) {
  // Any other text leaves the elements unchanged.
  if (pattern != "Random") return;
  MBM_DenseStandAloneMatrix::fill(pattern);
  if (!data) return;
  const unsigned n = numRows;
  for (unsigned i = 0; i < n; ++i) data[i + i * n] = 0.0;
  // upper (j, i) = -lower (i, j)
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < i; ++j) data[j + i * n] = -data[i + j * n];
}

bool MBM_SkewSymmetricDenseMatrix::allocateSquare(unsigned n, double value) {
  if (!allocate(n, n, value)) return false;
  // upper (j, i) = -lower (i, j), then a zero diagonal
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < i; ++j) data[j + i * n] = -data[i + j * n];
  for (unsigned i = 0; i < n; ++i) data[i + i * n] = 0.0;
  return true;
}

bool MBM_SkewSymmetricDenseMatrix::allocateSquare(unsigned n) { return allocate(n, n); }
