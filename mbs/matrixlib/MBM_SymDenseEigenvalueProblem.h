#pragma once

#include "MBM_DenseStandAloneVector.h"

class MBM_DenseMatrix;

// Eigenvalues and eigenvectors of a symmetric dense matrix. Keeps its work array across calls
// and reallocates it only when the needed length changes.
class MBM_SymDenseEigenvalueProblem {
 public:
  MBM_SymDenseEigenvalueProblem();
  virtual ~MBM_SymDenseEigenvalueProblem() = default;

  /// Reads the upper triangle of A; A := orthonormal eigenvectors (columns), w := eigenvalues
  /// in ascending order. w is resized to n when needed. Failure to converge is not reported.
  void solve(MBM_DenseMatrix& A, MBM_DenseStandAloneVector& w);

  /// work array; its size is the current work length lwork
  MBM_DenseStandAloneVector workspace;
};
