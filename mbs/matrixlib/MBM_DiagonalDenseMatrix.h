#pragma once

#include <string>

#include "MBM_DenseStandAloneMatrix.h"

// Diagonal matrix kept in a full n x n array of which only the main diagonal is used.
class MBM_DiagonalDenseMatrix : public MBM_DenseStandAloneMatrix {
 public:
  /// value on the diagonal, 0.0 elsewhere.
  MBM_DiagonalDenseMatrix(unsigned n, double value);
  ~MBM_DiagonalDenseMatrix() override = default;

  std::string getClassName() const override { return "MBM_DiagonalDenseMatrix"; }
  bool isSymmetric() const override { return true; }
  bool isDiagonal() const override { return true; }
  /// Off the diagonal 0.0, without reading the array.
  double getValue(unsigned i, unsigned j) const override;
  /// Stores only on the diagonal; false elsewhere.
  bool setValue(unsigned i, unsigned j, double x) override;
  void fill(const std::string& pattern) override;
  virtual bool allocateSquare(unsigned n, double value);
  virtual bool allocateSquare(unsigned n);
};
