/*
 * Keeps a diagonal matrix in a full square array, so code that reads the raw array also finds
 * zeros off the diagonal once a value has been given. Element access touches only the diagonal.
 */
#include "MBM_DiagonalDenseMatrix.h"

#include "MBM_Util.h"

MBM_DiagonalDenseMatrix::MBM_DiagonalDenseMatrix(unsigned n, double value)
    : MBM_DenseStandAloneMatrix(n, n, 0.0) {
  if (!data) return;
  // The diagonal lies n + 1 elements apart: 0, 4 and 8 for n = 3.
  for (unsigned i = 0; i < n; ++i) data[i + i * n] = value;
}

double MBM_DiagonalDenseMatrix::getValue(unsigned i, unsigned j) const {
  return (i == j) ? data[i + i * numRows] : 0.0;
}

bool MBM_DiagonalDenseMatrix::setValue(unsigned i, unsigned j, double x) {
  if (i != j) return false;
  data[i + i * numRows] = x;
  return true;
}

void MBM_DiagonalDenseMatrix::fill(const std::string& pattern) {
  MBM_reseedRandom();
  if (!data) return;
  const bool random = pattern == "Random";
  if (!random && pattern != "Unit") return;
  const unsigned ld = numRows;
  // row-major walk; random draws are taken at diagonal positions only
  for (unsigned i = 0; i < numRows; ++i) {
    for (unsigned j = 0; j < numCols; ++j) {
      double value = 0.0;
      if (i == j && random) {
        // Two draws per diagonal element, magnitude first and then sign, as in the fill of the
        // dense vector.
        int r1 = MBM_drawRandom();
        int r2 = MBM_drawRandom();
        double s = (r2 % 2 == 1) ? 1.0 : -1.0;
        value = s * r1 / 32767.0;
      } else if (i == j) {
        value = 1.0;
      }
      data[i + j * ld] = value;
    }
  }
}

bool MBM_DiagonalDenseMatrix::allocateSquare(unsigned n, double value) {
  if (!allocate(n, n, 0.0)) return false;
  for (unsigned i = 0; i < n; ++i) data[i + i * n] = value;
  return true;
}

// No element is set, off-diagonal ones included; getValue still returns 0.0 there.
bool MBM_DiagonalDenseMatrix::allocateSquare(unsigned n) { return allocate(n, n); }
