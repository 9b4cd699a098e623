/*
 * Gives a dense vector storage of its own. Construction, allocate and size-changing assignment get
 * the array from attachArray, which first gives back the old one through releaseArray. arrayPooled
 * records where the array came from, so it must change together with data. A file is read in two
 * openings, the first to size the array and the second to fill it.
 */
#include "MBM_DenseStandAloneVector.h"

#include <cmath>
#include <limits>
#include <new>

#include "MBM_FileIO.h"
#include "MBM_SmallArrayPool.h"

MBM_DenseStandAloneVector::MBM_DenseStandAloneVector(unsigned n) : MBM_DenseVector(n) {
  attachArray(n);
}

MBM_DenseStandAloneVector::MBM_DenseStandAloneVector(unsigned n, double value)
    : MBM_DenseVector(n) {
  if (attachArray(n))
    for (unsigned i = 0; i < n; ++i) data[i] = value;
}

MBM_DenseStandAloneVector::MBM_DenseStandAloneVector(const MBM_DenseVector& other)
    : MBM_DenseVector(other) {
  if (!attachArray(size)) return;
  // A source without an array still yields a full-size copy, filled with zeros.
  for (unsigned i = 0; i < size; ++i) data[i] = other.data ? other.data[i] : 0.0;
}

MBM_DenseStandAloneVector::MBM_DenseStandAloneVector(const MBM_DenseStandAloneVector& other)
    : MBM_DenseStandAloneVector(static_cast<const MBM_DenseVector&>(other)) {}

// Length 1 is only a start value; the allocate inside readFromFile sets the real one.
MBM_DenseStandAloneVector::MBM_DenseStandAloneVector(const std::string& path) : MBM_DenseVector(1) {
  readFromFile(path);
}

MBM_DenseStandAloneVector::~MBM_DenseStandAloneVector() { releaseArray(); }

void MBM_DenseStandAloneVector::releaseArray() {
  // The pool gets back the same count that was asked for, while heap arrays go to delete[].
  if (arrayPooled != 0)
    MBM_returnPooledArray(data, arrayPooled);
  else
    delete[] data;
  data = nullptr;
  arrayPooled = 0;
}

bool MBM_DenseStandAloneVector::attachArray(unsigned n) {
  releaseArray();
  // A length of 0 goes to the heap, where new double[0] gives a non-null pointer, so an empty
  // vector still counts as attached.
  const bool pooled = n >= 1 && n <= MBM_pooledArrayMax;
  data = pooled ? MBM_takePooledArray(n) : new (std::nothrow) double[n];
  // The count must fit an unsigned char, so MBM_pooledArrayMax may not exceed 255.
  arrayPooled = (pooled && data) ? static_cast<unsigned char>(n) : 0;
  // only an exhausted heap lands here; the vector is then empty
  size = data ? n : 0;
  return data != nullptr;
}

bool MBM_DenseStandAloneVector::allocate(unsigned n, double value) {
  if (!attachArray(n)) return false;
  for (unsigned i = 0; i < n; ++i) data[i] = value;
  return true;
}

bool MBM_DenseStandAloneVector::allocate(unsigned n) { return attachArray(n); }

void MBM_DenseStandAloneVector::assignFrom(const MBM_DenseVector& other) {
  if (&other == this) return;
  // Equal sizes reuse the array, so windows onto it stay valid; another size replaces it.
  if (size != other.size) {
    releaseArray();
    size = other.size;
    errorCode = other.errorCode;
    if (!other.data) return;
    attachArray(size);
  }
  if (size != 0 && data && other.data)
    for (unsigned i = 0; i < size; ++i) data[i] = other.data[i];
}

MBM_DenseStandAloneVector& MBM_DenseStandAloneVector::operator=(
    const MBM_DenseStandAloneVector& other) {
  assignFrom(other);
  return *this;
}

MBM_DenseStandAloneVector& MBM_DenseStandAloneVector::operator=(const MBM_DenseVector& other) {
  assignFrom(other);
  return *this;
}

void MBM_DenseStandAloneVector::readFromFile(const std::string& path) {
  // first opening: the element count, checked against what the file can hold
  unsigned count = 0;
  bool countValid = true;
  {
    MBM_DenseVectorIO io(path);
    if (io.openFileToRead()) {
      double first = 0.0;
      countValid = io.readNumber(first) && std::isfinite(first) && first > -1.0;
      if (countValid) {
        // truncation toward zero; -0.5 reads as 0
        double truncated = std::trunc(first);
        long long capacity = io.remainingNumberCapacity();
        // The range is compared as double before the cast, because converting an out-of-range
        // double to unsigned is undefined. The capacity bound keeps a damaged count from causing a
        // huge allocation.
        countValid = truncated <= static_cast<double>(std::numeric_limits<unsigned>::max()) &&
                     capacity >= 0 && truncated <= static_cast<double>(capacity);
        if (countValid) count = static_cast<unsigned>(truncated);
      }
      io.closeFile();
    }
  }
  // Runs for a refused count or an unopened file too, with count 0.
  allocate(count);
  if (!countValid) setError(MBM_VectorFileInvalidCount);

  // second opening: the count again, then the values
  MBM_DenseVectorIO io(path);
  if (!io.openFileToRead()) {
    setError(MBM_VectorFileNotOpened);
    return;
  }
  double first = 0.0;
  // After a failed allocation size is 0 and no longer matches a positive count, so the null array
  // is not written.
  if (countValid && io.readNumber(first) && std::trunc(first) == static_cast<double>(size)) {
    // a missing number repeats the last one read
    double value = first;
    for (unsigned i = 0; i < size; ++i) {
      // A failed read leaves value as it was: a file holding 3 1.5 gives 1.5 three times.
      io.readNumber(value);
      data[i] = value;
    }
  }
  io.closeFile();
}
