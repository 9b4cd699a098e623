#pragma once

#include "MBM_MatrixMapper.h"

// Maps the main diagonal of a square block: place i is target entry
// (rowOffset + i, colOffset + i).
class MBM_DenseMatMainDiag_2_CSR3_Mapper : public MBM_MatrixMapper {
 public:
  MBM_DenseMatMainDiag_2_CSR3_Mapper(MBM_DenseMatrix& block, MBM_SparseMat_CSR3& target,
                                     unsigned rowOffset, unsigned colOffset);
  ~MBM_DenseMatMainDiag_2_CSR3_Mapper() override = default;

  /// target(rowOffset + i, colOffset + i) := factor * block(i, i)
  void map(double factor) override;
  void appendTransfers(std::vector<const double*>& sources,
                       std::vector<double*>& targets) const override;
};
