#pragma once

#include <string>

#include "MBM_DenseStandAloneMatrix.h"

// Symmetric matrix with both triangles stored; setValue keeps them equal.
class MBM_SymmetricDenseMatrix : public MBM_DenseStandAloneMatrix {
 public:
  /// n x n, elements not set.
  explicit MBM_SymmetricDenseMatrix(unsigned n);
  MBM_SymmetricDenseMatrix(unsigned n, double value);
  /// n x n on array, which the caller keeps alive and frees; the values are those there.
  MBM_SymmetricDenseMatrix(double* array, unsigned n);
  /// Copy of source, then symmetrised by mode: "Average", "Lower2Upper" or "Upper2Lower"
  /// (other texts change nothing). A non-square source is symmetrised over its leading square.
  MBM_SymmetricDenseMatrix(const MBM_DenseStandAloneMatrix& source, const std::string& mode);
  ~MBM_SymmetricDenseMatrix() override = default;

  std::string getClassName() const override { return "MBM_SymmetricDenseMatrix"; }
  bool isSymmetric() const override { return true; }
  /// The dense fill, then the upper triangle copied into the lower (for any pattern text).
  void fill(const std::string& pattern) override;
  /// allocate(n, n, value), then "Average".
  virtual bool allocateSquare(unsigned n, double value);
  virtual bool allocateSquare(unsigned n);

 private:
  void symmetrize(const std::string& mode);
};
