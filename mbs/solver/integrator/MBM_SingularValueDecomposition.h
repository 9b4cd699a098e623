#pragma once

#include <memory>

#include "MBM_DenseStandAloneVector.h"
#include "MBM_GeneralDenseMatrix.h"

/// Factors A = U diag(singularValues) VT of the last decomposition of an n x n system, with
/// the work vector of the solve.
class MBM_SingularValueDecomposition {
 public:
  explicit MBM_SingularValueDecomposition(unsigned n);
  MBM_SingularValueDecomposition(const MBM_SingularValueDecomposition&) = delete;
  MBM_SingularValueDecomposition& operator=(const MBM_SingularValueDecomposition&) = delete;
  virtual ~MBM_SingularValueDecomposition() = default;

  std::string getClassName() const { return "MBM_SingularValueDecomposition"; }

  /// left singular vectors, n x n
  std::unique_ptr<MBM_GeneralDenseMatrix> U;
  /// transposed right singular vectors, n x n
  std::unique_ptr<MBM_GeneralDenseMatrix> VT;
  /// sigma in descending order, n, initially 0.0
  std::unique_ptr<MBM_DenseStandAloneVector> singularValues;
  /// U^T b, then Sigma^+ U^T b; n, initially 0.0
  std::unique_ptr<MBM_DenseStandAloneVector> work;
};
