/*
 * Reads and writes a packed column-major array that belongs to someone else. Copy construction
 * gives a second view of the same array, while assignment copies the numbers from one array into
 * the other.
 */
#include "MBM_DenseMatrix_ExternalDatas.h"

MBM_DenseMatrix_ExternalDatas::MBM_DenseMatrix_ExternalDatas() : MBM_DenseMatrix(1, 1) {}

MBM_DenseMatrix_ExternalDatas::MBM_DenseMatrix_ExternalDatas(
    const MBM_DenseMatrix_ExternalDatas& other)
    : MBM_DenseMatrix(other) {
  // The base copy constructor leaves data null, so the shared pointer is set here.
  data = other.data;
}

MBM_DenseMatrix_ExternalDatas& MBM_DenseMatrix_ExternalDatas::operator=(
    const MBM_DenseMatrix_ExternalDatas& other) {
  if (&other == this) return *this;
  if (numRows == other.numRows && numCols == other.numCols) {
    // the viewed storage is overwritten, the pointers stay
    if (data && other.data) {
      const unsigned count = numRows * numCols;
      for (unsigned k = 0; k < count; ++k) data[k] = other.data[k];
    }
  } else {
    setError(MBM_ExternalAssignMismatch);
  }
  return *this;
}

double MBM_DenseMatrix_ExternalDatas::getValue(unsigned i, unsigned j) const {
  return data[i + j * numRows];
}

bool MBM_DenseMatrix_ExternalDatas::setValue(unsigned i, unsigned j, double x) {
  data[i + j * numRows] = x;
  return true;
}
