/*
 * Solves a square system that may be singular by decomposing it with LAPACK and dividing only by
 * the singular values that are large enough. setMatrix fills A, and solve destroys it while
 * filling the factors in decomposition, so the two calls alternate. x is written only by the last
 * product, after every check has passed.
 */
#include "MBM_UndefinedDenseLinearSystemSVD.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "MBM_DenseVector.h"

namespace {

bool allFinite(const double* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

MBM_UndefinedDenseLinearSystemSVD::MBM_UndefinedDenseLinearSystemSVD(unsigned size)
    : n(size), A(size, size, 0.0), decomposition(size) {}

void MBM_UndefinedDenseLinearSystemSVD::setMatrix(int rows, unsigned cols, const double* values) {
  // A rejected call keeps the old contents of A, which after a solve are no longer a system
  // matrix.
  if (rows < 0 || cols != n || static_cast<unsigned>(rows) != cols || !values || !A.data) return;
  // Widening before the multiplication keeps the product from wrapping at 32 bits.
  const std::size_t count = static_cast<std::size_t>(n) * n;
  std::copy(values, values + count, A.data);
}

bool MBM_UndefinedDenseLinearSystemSVD::solve(const MBM_DenseVector* b, MBM_DenseVector* x) {
  if (!x || x->size != n || !x->data || !b || !b->data || b->size < n) return false;
  // An empty system counts as solved, and LAPACK is not called for it.
  if (n == 0) return true;
  MBM_DenseStandAloneVector& sigma = *decomposition.singularValues;
  MBM_DenseStandAloneVector& work = *decomposition.work;
  MBM_GeneralDenseMatrix& U = *decomposition.U;
  MBM_GeneralDenseMatrix& VT = *decomposition.VT;
  if (!A.data || !U.data || !VT.data || !sigma.data || !work.data) return false;
  // This check comes before the decomposition, so rejected input leaves A intact.
  if (!allFinite(A.data, static_cast<std::size_t>(n) * n) || !allFinite(b->data, n)) return false;

  const lapack_int m = static_cast<lapack_int>(A.numRows);
  const lapack_int cols = static_cast<lapack_int>(A.numCols);
  const lapack_int lda = static_cast<lapack_int>(A.getLeadingDimension());
  const lapack_int ldvt = static_cast<lapack_int>(n);

  // workspace query, then the decomposition A = U Sigma VT (A is destroyed)
  double optimal = 0.0;
  lapack_int info = LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'A', 'A', m, cols, A.data, lda,
                                        sigma.data, U.data, lda, VT.data, ldvt, &optimal, -1);
  if (info != 0) return false;
  // The query with length -1 only reports the best workspace size, as a double; at least one entry
  // is requested.
  const lapack_int lwork = std::max<lapack_int>(static_cast<lapack_int>(optimal), 1);
  std::unique_ptr<double[]> workspace(new (std::nothrow) double[lwork]);
  if (!workspace) return false;
  info = LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'A', 'A', m, cols, A.data, lda, sigma.data, U.data,
                             lda, VT.data, ldvt, workspace.get(), lwork);
  // info > 0: the bidiagonal QR iteration did not converge
  if (info != 0) return false;

  // work = U^T b
  U.matVecMult(*b, work, true, 1.0, 0.0);
  // tau = max(m, n) sigma_0 2^-52; a zero singular value is cut also when tau is 0
  const double tau = std::max(m, cols) * sigma.data[0] * std::numeric_limits<double>::epsilon();
  // work = Sigma^+ work
  for (lapack_int i = 0; i < m; ++i) {
    const double s = sigma.data[i];
    // With n = 3 and a largest singular value of 2, tau is 6 * 2^-52, about 1.3e-15. Components
    // below it are dropped instead of being blown up by the division.
    work.data[i] = (s < tau || s == 0.0) ? 0.0 : work.data[i] / s;
  }
  // x = V work = VT^T work
  VT.matVecMult(work, *x, true, 1.0, 0.0);
  return true;
}
