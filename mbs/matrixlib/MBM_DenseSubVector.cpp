/*
 * Lets a stretch of a stand-alone vector be used as a vector, so writes through the window change
 * the base.
 */
#include "MBM_DenseSubVector.h"

#include <cstdint>

#include "MBM_DenseStandAloneVector.h"

MBM_DenseSubVector::MBM_DenseSubVector(unsigned length, unsigned off,
                                       MBM_DenseStandAloneVector& base)
    : MBM_DenseVector(length) {
  // 64-bit sum: a window past 2^32 must not wrap into the base
  if (static_cast<std::uint64_t>(length) + off > base.size || !base.data) {
    setError(MBM_SubVectorExceedsBase);
    return;
  }
  // For a base of size 10, length 4 at offset 6 just fits.
  data = base.data + off;
}

MBM_DenseSubVector::MBM_DenseSubVector(const MBM_DenseSubVector& other) : MBM_DenseVector(other) {
  data = other.data;
}

MBM_DenseSubVector& MBM_DenseSubVector::operator=(const MBM_DenseSubVector& other) {
  if (this == &other) return *this;
  size = other.size;
  errorCode = other.errorCode;
  // Assignment moves this window onto other's elements; no values are copied.
  data = other.data;
  return *this;
}
