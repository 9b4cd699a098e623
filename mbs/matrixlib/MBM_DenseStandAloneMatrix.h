#pragma once

#include <string>

#include "MBM_DenseMatrix.h"

// Dense matrix that owns its array of numRows*numCols doubles (also for the structured kinds),
// or that is placed on an array its creator keeps, or whose elements its owner moved into
// storage it keeps (placeArray); such arrays are never freed here, and a re-allocation gives
// it an own array. An element count of 2^32 or more is refused with code 1 and leaves no
// array (data null). Arrays of up to MBM_pooledArrayMax elements come from the shared pool of
// MBM_SmallArrayPool.h.
class MBM_DenseStandAloneMatrix : public MBM_DenseMatrix {
 public:
  /// Elements not set.
  MBM_DenseStandAloneMatrix(unsigned rows, unsigned cols);
  MBM_DenseStandAloneMatrix(unsigned rows, unsigned cols, double value);
  /// Same elements; a source with an error yields its code and text and no array.
  MBM_DenseStandAloneMatrix(const MBM_DenseStandAloneMatrix& other);
  MBM_DenseStandAloneMatrix& operator=(const MBM_DenseStandAloneMatrix& other);
  ~MBM_DenseStandAloneMatrix() override;

  std::string getClassName() const override { return "MBM_DenseStandAloneMatrix"; }
  /// The array holds the columns packed; final, so that calls through this type are direct.
  unsigned getLeadingDimension() const final { return numRows; }
  double getValue(unsigned i, unsigned j) const override;
  /// Symmetric kinds write (j, i) too, skew-symmetric ones -x there and 0.0 on the diagonal.
  bool setValue(unsigned i, unsigned j, double x) override;

  /// Replace the array by rows x cols elements (not set, or value); false and code 1 when too
  /// large. An earlier errorCode is not reset.
  bool allocate(unsigned rows, unsigned cols);
  bool allocate(unsigned rows, unsigned cols, double value);
  bool allocateZeroed(unsigned rows, unsigned cols) { return allocate(rows, cols, 0.0); }
  bool allocateUninitialized(unsigned rows, unsigned cols) { return allocate(rows, cols); }
  /// setValue(i, j, 0.0) for every element (a diagonal matrix zeroes only its diagonal).
  void setToZero();
  /// In place; a non-square matrix swaps its dimensions and keeps its array.
  void transpose();
  /// Moves the elements into numRows*numCols doubles at storage, which the caller keeps alive
  /// as long as this matrix uses them and does not free; no effect without an array or with a
  /// null storage. A later allocate takes an array of its own again.
  void placeArray(double* storage);

 protected:
  void freeArray();
  // applies the size check and attaches a new array; false (code 1, no array) when too large
  bool attachArray(unsigned rows, unsigned cols);
  /// rows x cols on array (not owned; the values are those there)
  MBM_DenseStandAloneMatrix(double* array, unsigned rows, unsigned cols);
};
