/*
 * Manages the storage of a packed column-major matrix and the access to its elements. The array
 * comes from the small-piece pool, the heap or the caller; arrayPlaced and arrayPooled record
 * which, so that freeArray can release it the matching way. attachArray overwrites the pointer
 * without releasing anything, so methods that replace an array call freeArray first.
 */
#include "MBM_DenseStandAloneMatrix.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "MBM_SmallArrayPool.h"

MBM_DenseStandAloneMatrix::MBM_DenseStandAloneMatrix(unsigned rows, unsigned cols)
    : MBM_DenseMatrix(rows, cols) {
  if (errorCode == 0) attachArray(rows, cols);
}

MBM_DenseStandAloneMatrix::MBM_DenseStandAloneMatrix(unsigned rows, unsigned cols, double value)
    : MBM_DenseMatrix(rows, cols) {
  if (errorCode == 0 && attachArray(rows, cols)) {
    const unsigned count = rows * cols;
    for (unsigned k = 0; k < count; ++k) data[k] = value;
  }
}

MBM_DenseStandAloneMatrix::MBM_DenseStandAloneMatrix(const MBM_DenseStandAloneMatrix& other)
    : MBM_DenseMatrix(other) {
  arrayPlaced = false;
  arrayPooled = 0;
  // errorCode came over with the header, so the copy of a matrix in error gets no array. Otherwise
  // a source without an array yields zeros.
  if (errorCode != 0 || !attachArray(numRows, numCols)) return;
  const unsigned count = numRows * numCols;
  for (unsigned k = 0; k < count; ++k) data[k] = other.data ? other.data[k] : 0.0;
}

MBM_DenseStandAloneMatrix::MBM_DenseStandAloneMatrix(double* array, unsigned rows, unsigned cols)
    : MBM_DenseMatrix(rows, cols) {
  data = array;
  arrayPlaced = true;
}

MBM_DenseStandAloneMatrix::~MBM_DenseStandAloneMatrix() { freeArray(); }

void MBM_DenseStandAloneMatrix::freeArray() {
  // A borrowed array is left to its owner. arrayPooled holds the element count from the time of
  // taking, which goes back to the pool with the array; zero means the heap.
  if (!arrayPlaced && arrayPooled != 0)
    MBM_returnPooledArray(data, arrayPooled);
  else if (!arrayPlaced)
    delete[] data;
  data = nullptr;
  arrayPlaced = false;
  arrayPooled = 0;
}

void MBM_DenseStandAloneMatrix::placeArray(double* storage) {
  if (data == nullptr || storage == nullptr || storage == data) return;
  const unsigned count = numRows * numCols;
  // The values move before the old array is released. storage needs room for numRows * numCols
  // numbers and still belongs to the caller afterwards.
  for (unsigned k = 0; k < count; ++k) storage[k] = data[k];
  freeArray();
  data = storage;
  arrayPlaced = true;
}

bool MBM_DenseStandAloneMatrix::attachArray(unsigned rows, unsigned cols) {
  // Widened before multiplying: 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and pass
  // the test. Counts below the limit fit the unsigned loop counters.
  const std::uint64_t count = static_cast<std::uint64_t>(rows) * cols;
  if (count >= (std::uint64_t{1} << 32)) {
    setError(MBM_AllocationTooLarge);
    return false;
  }
  // the blocks of bodies and locks share the small-piece pool; larger arrays are the heap's
  const bool pooled = count >= 1 && count <= MBM_pooledArrayMax;
  data = pooled ? MBM_takePooledArray(static_cast<unsigned>(count))
                : new (std::nothrow) double[count];
  arrayPooled = (pooled && data) ? static_cast<unsigned char>(count) : 0;
  if (!data) {
    // an exhausted heap is reported like a count that is too large
    setError(MBM_AllocationTooLarge);
    return false;
  }
  // Set only on success; after a failed allocate, data is null while numRows and numCols still
  // hold their former values.
  numRows = rows;
  numCols = cols;
  return true;
}

bool MBM_DenseStandAloneMatrix::allocate(unsigned rows, unsigned cols) {
  freeArray();
  return attachArray(rows, cols);
}

bool MBM_DenseStandAloneMatrix::allocate(unsigned rows, unsigned cols, double value) {
  freeArray();
  if (!attachArray(rows, cols)) return false;
  const unsigned count = rows * cols;
  for (unsigned k = 0; k < count; ++k) data[k] = value;
  return true;
}

MBM_DenseStandAloneMatrix& MBM_DenseStandAloneMatrix::operator=(
    const MBM_DenseStandAloneMatrix& other) {
  if (&other == this) return *this;
  // exact element counts: a count past 32 bits belongs to a matrix without array
  const std::uint64_t own = static_cast<std::uint64_t>(numRows) * numCols;
  const std::uint64_t theirs = static_cast<std::uint64_t>(other.numRows) * other.numCols;
  // With equal counts the present array is reused, even a borrowed one: a 2 x 6 matrix becomes 3 x
  // 4 without an allocation.
  if (own == theirs) {
    numRows = other.numRows;
    numCols = other.numCols;
  } else {
    freeArray();
    numRows = other.numRows;
    numCols = other.numCols;
    errorCode = other.errorCode;
    if (other.data) attachArray(numRows, numCols);
  }
  if (data && other.data) {
    const unsigned count = numRows * numCols;
    for (unsigned k = 0; k < count; ++k) data[k] = other.data[k];
  }
  return *this;
}

double MBM_DenseStandAloneMatrix::getValue(unsigned i, unsigned j) const {
  return data[i + j * numRows];
}

bool MBM_DenseStandAloneMatrix::setValue(unsigned i, unsigned j, double x) {
  if (isSymmetric()) {
    data[i + j * numRows] = x;
    data[j + i * numRows] = x;
  } else if (isSkewSymmetric()) {
    // A skew-symmetric matrix has a zero diagonal, so x is ignored there. Elsewhere both halves
    // are written: in a 3 x 3 matrix, setting (2, 0) to 5 puts 5 in data[2] and -5 in data[6].
    if (i == j) {
      data[i + i * numRows] = 0.0;
    } else {
      data[i + j * numRows] = x;
      data[j + i * numRows] = -x;
    }
  } else {
    data[i + j * numRows] = x;
  }
  return true;
}

void MBM_DenseStandAloneMatrix::setToZero() {
  for (unsigned i = 0; i < numRows; ++i)
    for (unsigned j = 0; j < numCols; ++j) setValue(i, j, 0.0);
}

void MBM_DenseStandAloneMatrix::transpose() {
  if (!data) return;
  const unsigned rows = numRows;
  const unsigned cols = numCols;
  if (rows == cols) {
    if (isSymmetric()) return;
    if (isSkewSymmetric()) {
      // A^T = -A
      const unsigned count = rows * cols;
      for (unsigned k = 0; k < count; ++k) data[k] = -data[k];
      return;
    }
    for (unsigned i = 0; i < rows; ++i)
      for (unsigned j = 0; j < i; ++j) std::swap(data[i + j * rows], data[j + i * rows]);
    return;
  }
  // non-square: new (j, i) = old (i, j) in the same array, with rows and cols exchanged
  const unsigned count = rows * cols;
  // Writing straight into data would overwrite entries not yet read: in a 2 x 3 matrix, (0, 1)
  // moves from index 2 to index 1, where (1, 0) was. The array and its element count stay the
  // same, so the storage records remain valid.
  std::unique_ptr<double[]> old(new (std::nothrow) double[count]);
  if (!old) return;
  for (unsigned k = 0; k < count; ++k) old[k] = data[k];
  for (unsigned j = 0; j < cols; ++j)
    for (unsigned i = 0; i < rows; ++i) data[j + i * cols] = old[i + j * rows];
  numRows = cols;
  numCols = rows;
}
