#pragma once

#include <string>

#include "MBM_DenseSubMatrix.h"

// Symmetric n x n diagonal block at (offset, offset) of a symmetric matrix.
class MBM_SDSubM_of_SDM : public MBM_DenseSubMatrix {
 public:
  MBM_SDSubM_of_SDM(unsigned n, unsigned offset, MBM_DenseMatrix& base);
  ~MBM_SDSubM_of_SDM() override = default;

  std::string getClassName() const override { return "MBM_SDSubM_of_SDM"; }
  bool isSymmetric() const override { return true; }
  /// The dense fill of the window, then its upper triangle copied into its lower (any text).
  void fill(const std::string& pattern) override;
};
