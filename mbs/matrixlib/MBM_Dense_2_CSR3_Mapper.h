#pragma once

#include "MBM_MatrixMapper.h"

// Maps a whole block, or its transpose. Place d is the value of target entry
// (rowOffset + d, colOffset), and the block row (column when transposed) that goes into target
// row rowOffset + d fills the consecutive values from there, so the target pattern must store
// those columns next to each other.
class MBM_Dense_2_CSR3_Mapper : public MBM_MatrixMapper {
 public:
  MBM_Dense_2_CSR3_Mapper(MBM_DenseMatrix& block, MBM_SparseMat_CSR3& target, unsigned rowOffset,
                          unsigned colOffset, bool transposed);
  ~MBM_Dense_2_CSR3_Mapper() override = default;

  /// target(rowOffset + r, colOffset + c) := factor * block(r, c), or
  /// target(rowOffset + c, colOffset + r) := factor * block(r, c) when transposed
  void map(double factor) override;
  void appendTransfers(std::vector<const double*>& sources,
                       std::vector<double*>& targets) const override;
};
