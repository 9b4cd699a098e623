#pragma once

#include <string>

#include "MBM_DenseMatrix.h"

// View over an array owned by someone else; the owner sets numRows, numCols and data directly
// when it re-targets the view. Never frees the array.
class MBM_DenseMatrix_ExternalDatas : public MBM_DenseMatrix {
 public:
  /// 1 x 1, data null.
  MBM_DenseMatrix_ExternalDatas();
  /// Views the same array as other.
  MBM_DenseMatrix_ExternalDatas(const MBM_DenseMatrix_ExternalDatas& other);
  /// Copies the values into the viewed storage; code 100 and nothing copied when the
  /// dimensions differ.
  MBM_DenseMatrix_ExternalDatas& operator=(const MBM_DenseMatrix_ExternalDatas& other);
  ~MBM_DenseMatrix_ExternalDatas() override = default;

  std::string getClassName() const override { return "MBM_DenseMatrix_ExternalDatas"; }
  double getValue(unsigned i, unsigned j) const override;
  bool setValue(unsigned i, unsigned j, double x) override;
};
