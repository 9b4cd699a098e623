#pragma once

#include <string>

#include "MBM_DenseStandAloneMatrix.h"

// Owning dense matrix without structure.
class MBM_GeneralDenseMatrix : public MBM_DenseStandAloneMatrix {
 public:
  /// 1 x 1 holding 0.0.
  MBM_GeneralDenseMatrix();
  /// Elements not set.
  MBM_GeneralDenseMatrix(unsigned rows, unsigned cols);
  MBM_GeneralDenseMatrix(unsigned rows, unsigned cols, double value);
  /// rows x cols on array, which the caller keeps alive and frees; the values are those there.
  MBM_GeneralDenseMatrix(double* array, unsigned rows, unsigned cols);
  /// General copy of a stand-alone matrix of any kind.
  explicit MBM_GeneralDenseMatrix(const MBM_DenseStandAloneMatrix& other);
  MBM_GeneralDenseMatrix(const MBM_GeneralDenseMatrix& other) = default;
  /// Reads a matrix file: rows, cols, then the values row by row. Code 2 when the file cannot
  /// be opened, code 1 when rows*cols does not fit in 32 bits, code 5 when a count is not a
  /// number, negative, or more than the file can hold.
  explicit MBM_GeneralDenseMatrix(const std::string& path);
  ~MBM_GeneralDenseMatrix() override = default;

  MBM_GeneralDenseMatrix& operator=(const MBM_GeneralDenseMatrix& other) = default;
  using MBM_DenseStandAloneMatrix::operator=;

  std::string getClassName() const override { return "MBM_GeneralDenseMatrix"; }

  /// Writes "rows cols" and the rows of "%22.15e" values; mode "a" appends after an empty
  /// line, any other mode replaces the file. Nothing when the file cannot be opened.
  void writeMatToFile(const std::string& path, const std::string& mode) const;

 private:
  void readFromFile(const std::string& path);
};
