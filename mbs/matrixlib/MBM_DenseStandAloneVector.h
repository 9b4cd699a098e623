#pragma once

#include <string>

#include "MBM_DenseVector.h"

// Dense vector that owns its array; arrays of up to MBM_pooledArrayMax elements come from the
// shared pool of MBM_SmallArrayPool.h.
class MBM_DenseStandAloneVector : public MBM_DenseVector {
 public:
  /// n elements, not set; the array exists also for n = 0 (code 16).
  explicit MBM_DenseStandAloneVector(unsigned n);
  MBM_DenseStandAloneVector(unsigned n, double value);
  /// Copy of the elements of any dense vector (a sub-vector yields a copy of its window).
  explicit MBM_DenseStandAloneVector(const MBM_DenseVector& other);
  MBM_DenseStandAloneVector(const MBM_DenseStandAloneVector& other);
  /// Reads a vector file: the count, then the values. Code 3 when the file cannot be opened,
  /// code 4 when the count is not a number, negative, or more than the file can hold.
  explicit MBM_DenseStandAloneVector(const std::string& path);
  ~MBM_DenseStandAloneVector() override;

  MBM_DenseStandAloneVector& operator=(const MBM_DenseStandAloneVector& other);
  MBM_DenseStandAloneVector& operator=(const MBM_DenseVector& other);

  std::string getClassName() const override { return "MBM_DenseStandAloneVector"; }
  /// Replace the array by n elements set to value; errorCode stays.
  virtual bool allocate(unsigned n, double value);
  /// Replace the array by n elements, not set.
  virtual bool allocate(unsigned n);

 private:
  bool attachArray(unsigned n);
  void releaseArray();
  void assignFrom(const MBM_DenseVector& other);
  void readFromFile(const std::string& path);

  // the element count while the array is a pooled one, else 0
  unsigned char arrayPooled = 0;
};
