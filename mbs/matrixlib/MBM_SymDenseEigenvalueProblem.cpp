/*
 * Computes all eigenvalues and eigenvectors with LAPACK's dsyev, which works in place: the vectors
 * replace A and the values go into w. The workspace stays allocated between calls and is resized
 * only when the work length changes.
 */
#include "MBM_SymDenseEigenvalueProblem.h"

#include <cstdint>
#include <limits>

#include "MBM_DenseMatrix.h"
#include "MathShim.h"

MBM_SymDenseEigenvalueProblem::MBM_SymDenseEigenvalueProblem() : workspace(1000) {}

void MBM_SymDenseEigenvalueProblem::solve(MBM_DenseMatrix& A, MBM_DenseStandAloneVector& w) {
  const std::uint64_t n = A.numRows;
  // lwork = n*n when that reaches the minimum 3n - 1, else 10n
  std::uint64_t lwork = (n * n + 1 >= 3 * n) ? n * n : 10 * n;
  // The formula above gives 20 for n = 2 and 9 for n = 3. The length is passed on as MKL_INT, so
  // it is capped before the casts.
  if (lwork > static_cast<std::uint64_t>(std::numeric_limits<mathshim::MKL_INT>::max()))
    lwork = std::numeric_limits<mathshim::MKL_INT>::max();
  if (lwork != workspace.size) workspace.allocate(static_cast<unsigned>(lwork));
  if (w.size != n) w.allocate(static_cast<unsigned>(n));
  // an empty matrix has no eigenpairs; LAPACK would refuse its zero work length
  if (n == 0 || workspace.size != lwork || w.size != n) return;

  const char jobz = 'V';
  const char uplo = 'U';
  const mathshim::MKL_INT order = static_cast<mathshim::MKL_INT>(n);
  const mathshim::MKL_INT lda = static_cast<mathshim::MKL_INT>(A.getLeadingDimension());
  const mathshim::MKL_INT length = static_cast<mathshim::MKL_INT>(lwork);
  mathshim::MKL_INT info = 0;
  mathshim::dsyev(&jobz, &uplo, &order, A.data, &lda, w.data, workspace.data, &length, &info);
}
