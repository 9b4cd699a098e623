#pragma once

#include <string>

#include "MBM_DenseMatrix.h"

// Rectangular window into a dense matrix whose leading dimension is its numRows: window
// element (i, j) is data[i + j*leadingDimension], base element (rowOffset + i, colOffset + j).
// The base is not owned; it must keep its array while the window is used. A refused window
// has data null and must not be read or written.
class MBM_DenseSubMatrix : public MBM_DenseMatrix {
 public:
  /// Code 14 for a dimension 0 (no bounds check), code 12 when the window does not fit into
  /// the base (or the base has no array). The offsets are stored by the derived kinds.
  MBM_DenseSubMatrix(unsigned rows, unsigned cols, unsigned rowOffset, unsigned colOffset,
                     MBM_DenseMatrix& base);
  MBM_DenseSubMatrix(const MBM_DenseSubMatrix&) = delete;
  MBM_DenseSubMatrix& operator=(const MBM_DenseSubMatrix&) = delete;
  ~MBM_DenseSubMatrix() override = default;

  std::string getClassName() const override { return "MBM_DenseSubMatrix"; }
  bool isSubMatrix() const override { return true; }
  double getValue(unsigned i, unsigned j) const override;
  /// Window element (i, j) = x, and (j, i) = x too when the window is symmetric.
  bool setValue(unsigned i, unsigned j, double x) override;
  unsigned getLeadingDimension() const override { return leadingDimension; }

  MBM_DenseMatrix* baseMatrix;
  unsigned leadingDimension;
  unsigned rowOffset;
  unsigned colOffset;
};
