#pragma once

#include <string>

#include "MBM_DenseStandAloneMatrix.h"

// Skew-symmetric matrix with both triangles stored; setValue writes -x into the mirror
// position and keeps the diagonal 0.0.
class MBM_SkewSymmetricDenseMatrix : public MBM_DenseStandAloneMatrix {
 public:
  /// allocateSquare(n, value): strict lower triangle value, strict upper -value, diagonal 0.
  MBM_SkewSymmetricDenseMatrix(unsigned n, double value);
  ~MBM_SkewSymmetricDenseMatrix() override = default;

  std::string getClassName() const override { return "MBM_SkewSymmetricDenseMatrix"; }
  bool isSkewSymmetric() const override { return true; }
  /// Only "Random" does anything (and only it reseeds the generator).
  void fill(const std::string& pattern) override;
  virtual bool allocateSquare(unsigned n, double value);
  virtual bool allocateSquare(unsigned n);
};
