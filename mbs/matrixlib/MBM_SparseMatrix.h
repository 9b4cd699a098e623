#pragma once

#include <string>

#include "MBM_Matrix.h"

// Abstract root of the sparse matrices; adds nothing to MBM_Matrix.
class MBM_SparseMatrix : public MBM_Matrix {
 public:
  ~MBM_SparseMatrix() override = default;

  std::string getClassName() const override { return "MBM_SparseMatrix"; }

 protected:
  MBM_SparseMatrix(unsigned numRows, unsigned numCols) : MBM_Matrix(numRows, numCols) {}
};
