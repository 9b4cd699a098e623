#pragma once

#include <string>

#include "MBM_GeneralDenseMatrix.h"
#include "MBM_SingularValueDecomposition.h"

class MBM_DenseVector;

/// Square dense system A x = b that may be singular or ill-conditioned, solved through a full
/// singular value decomposition: x = V Sigma^+ U^T b, the minimum-norm least-squares
/// solution, where singular values below max(m, n) sigma_0 2^-52 (and zero ones) count as
/// zero. Every solve decomposes A afresh and overwrites it, so setMatrix comes before each
/// solve. For small systems only: O(n^3) per solve.
class MBM_UndefinedDenseLinearSystemSVD {
 public:
  /// A is n x n, zeroed; an entry count n*n beyond 32 bits leaves A without storage (code 1).
  explicit MBM_UndefinedDenseLinearSystemSVD(unsigned n);
  MBM_UndefinedDenseLinearSystemSVD(const MBM_UndefinedDenseLinearSystemSVD&) = delete;
  MBM_UndefinedDenseLinearSystemSVD& operator=(const MBM_UndefinedDenseLinearSystemSVD&) = delete;
  virtual ~MBM_UndefinedDenseLinearSystemSVD() = default;

  std::string getClassName() const { return "MBM_UndefinedDenseLinearSystemSVD"; }

  /// Copies the n x n values (column-major, leading dimension n) into A; ignored without a
  /// message unless rows = cols = n.
  void setMatrix(int rows, unsigned cols, const double* values);
  /// x := V Sigma^+ U^T b; b has at least n entries and is not changed, x exactly n. False,
  /// with nothing computed, for another length of x or non-finite entries of A or b; false
  /// when the decomposition does not converge.
  bool solve(const MBM_DenseVector* b, MBM_DenseVector* x);

  /// system size
  unsigned n;
  /// copy of the system matrix, column-major; overwritten by every decomposition
  MBM_GeneralDenseMatrix A;
  MBM_SingularValueDecomposition decomposition;
};
