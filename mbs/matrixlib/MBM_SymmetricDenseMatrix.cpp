/*
 * Keeps both triangles of a square matrix equal when it is built from another matrix, filled or
 * allocated with a value. Those paths first let the dense base class write the elements and then
 * call symmetrize, which works on the stored array directly.
 */
#include "MBM_SymmetricDenseMatrix.h"

#include <algorithm>

MBM_SymmetricDenseMatrix::MBM_SymmetricDenseMatrix(unsigned n) : MBM_DenseStandAloneMatrix(n, n) {}

MBM_SymmetricDenseMatrix::MBM_SymmetricDenseMatrix(unsigned n, double value)
    : MBM_DenseStandAloneMatrix(n, n, value) {}

MBM_SymmetricDenseMatrix::MBM_SymmetricDenseMatrix(double* array, unsigned n)
    : MBM_DenseStandAloneMatrix(array, n, n) {}

MBM_SymmetricDenseMatrix::MBM_SymmetricDenseMatrix(const MBM_DenseStandAloneMatrix& source,
                                                   const std::string& mode)
    : MBM_DenseStandAloneMatrix(source) {
  symmetrize(mode);
}

void MBM_SymmetricDenseMatrix::symmetrize(const std::string& mode) {
  if (!data) return;
  const bool average = mode == "Average";
  const bool lowerToUpper = mode == "Lower2Upper";
  const bool upperToLower = mode == "Upper2Lower";
  if (!average && !lowerToUpper && !upperToLower) return;
  // the leading square only, so that a non-square source stays inside its array
  const unsigned n = std::min(numRows, numCols);
  // The elements are addressed column by column with numRows as the stride, so element (i, j) is
  // data[i + j * ld].
  const unsigned ld = numRows;
  for (unsigned i = 0; i < n; ++i) {
    // Visits each pair below the diagonal once; the diagonal itself is left alone.
    for (unsigned j = 0; j < i; ++j) {
      double& upper = data[j + i * ld];
      double& lower = data[i + j * ld];
      if (average) {
        // Elements 1 and 4 both become 2.5.
        upper = lower = (upper + lower) * 0.5;
      } else if (lowerToUpper) {
        upper = lower;
      } else {
        lower = upper;
      }
    }
  }
}

void MBM_SymmetricDenseMatrix::fill(const std::string& pattern) {
  MBM_DenseStandAloneMatrix::fill(pattern);
  symmetrize("Upper2Lower");
}

bool MBM_SymmetricDenseMatrix::allocateSquare(unsigned n, double value) {
  bool allocated = allocate(n, n, value);
  // Called whatever allocate returned; symmetrize does nothing when data is null.
  symmetrize("Average");
  return allocated;
}

bool MBM_SymmetricDenseMatrix::allocateSquare(unsigned n) { return allocate(n, n); }
