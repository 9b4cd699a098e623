/*
 * Multiplies dense matrices, choosing between hand-written kernels for a few small shapes and the
 * library's dgemm for the rest. A small kernel first forms the whole product in a local array p,
 * and storeScaled then combines it with alpha, beta and the old C. Every path ends with the
 * mirroring step. The columns of op(A) must match the rows of op(B), and C must already have the
 * shape of the result.
 */
#include "MBM_MatMultWorkspace.h"

#include <cstddef>

#include "MBM_DenseMatrix.h"
#include "MathShim.h"

namespace {

// C := alpha*P + beta*C for an N x M block P, in the four alpha/beta variants; beta == 0 leaves
// C unread
template <unsigned N, unsigned M>
void storeScaled(const double (&p)[M][N], double* c, unsigned ldc, double alpha, double beta) {
  // P is indexed column first, so p[j][i] belongs to row i, column j. Column starts are computed
  // in size_t, so that j * ldc cannot wrap in 32 bits.
  double* column[M];
  for (unsigned j = 0; j < M; ++j) column[j] = c + static_cast<std::size_t>(j) * ldc;
  // The beta == 0 variants are more than a shortcut: 0 * NaN is NaN, so reading a C that was never
  // set could spoil the result.
  if (alpha == 1.0 && beta == 0.0) {
    for (unsigned j = 0; j < M; ++j)
      for (unsigned i = 0; i < N; ++i) column[j][i] = p[j][i];
  } else if (alpha == 1.0) {
    for (unsigned j = 0; j < M; ++j)
      for (unsigned i = 0; i < N; ++i) column[j][i] = p[j][i] + beta * column[j][i];
  } else if (beta == 0.0) {
    for (unsigned j = 0; j < M; ++j)
      for (unsigned i = 0; i < N; ++i) column[j][i] = alpha * p[j][i];
  } else {
    for (unsigned j = 0; j < M; ++j)
      for (unsigned i = 0; i < N; ++i) column[j][i] = alpha * p[j][i] + beta * column[j][i];
  }
}

}  // namespace

// The small kernels finish p before they write C, so C may share storage with A or B there; dgemm
// does not allow that overlap. The Laderman path writes the member m, so one workspace must not
// serve two products at the same time.
void MBM_MatMultWorkspace::matMatMult(const MBM_DenseMatrix& A, const MBM_DenseMatrix& B,
                                      MBM_DenseMatrix& C, bool transA, bool transB, double alpha,
                                      double beta) {
  const unsigned lda = A.getLeadingDimension();
  const unsigned ldb = B.getLeadingDimension();
  const unsigned ldc = C.getLeadingDimension();

  // The order of the tests matters: a diagonal A is taken first, then a diagonal B, and Laderman's
  // scheme is left for two full factors.
  if (!transA && !transB && A.numRows == 3 && A.numCols == 3 && B.numCols == 3) {
    const double* a = A.data;
    const double* b = B.data;
    if (A.isDiagonal()) {
      // C_ij = alpha*A_ii*B_ij + beta*C_ij
      double p[3][3];
      // Stepping by lda + 1 walks down the diagonal: with lda = 3 the entries are a[0], a[4] and
      // a[8]. Other elements of A are not read.
      for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i) p[j][i] = a[i * (lda + 1)] * b[i + j * ldb];
      storeScaled<3, 3>(p, C.data, ldc, alpha, beta);
    } else if (B.isDiagonal()) {
      // C_ij = alpha*A_ij*B_jj + beta*C_ij
      double p[3][3];
      // Here column j of A is scaled by diagonal entry j of B, and nothing off B's diagonal is
      // read.
      for (unsigned j = 0; j < 3; ++j)
        for (unsigned i = 0; i < 3; ++i) p[j][i] = a[i + j * lda] * b[j * (ldb + 1)];
      storeScaled<3, 3>(p, C.data, ldc, alpha, beta);
    } else {
      // Laderman (1976): A*B with 23 multiplications; aIJ, bIJ one-based as in the paper
      const double a11 = a[0], a21 = a[1], a31 = a[2];
      const double a12 = a[lda], a22 = a[lda + 1], a32 = a[lda + 2];
      const double a13 = a[2 * lda], a23 = a[2 * lda + 1], a33 = a[2 * lda + 2];
      const double b11 = b[0], b21 = b[1], b31 = b[2];
      const double b12 = b[ldb], b22 = b[ldb + 1], b32 = b[ldb + 2];
      const double b13 = b[2 * ldb], b23 = b[2 * ldb + 1], b33 = b[2 * ldb + 2];
      // Products are shared between entries, so a changed sign here spoils several of them. Entry
      // (2, 2), for example, is m[1] + m[3] + m[4] + m[5] + m[19]; its terms in b11 and a11 cancel
      // and leave a21*b12 + a22*b22 + a23*b32.
      m[0] = (a11 + a12 + a13 - a21 - a22 - a32 - a33) * b22;
      m[1] = (a11 - a21) * (-b12 + b22);
      m[2] = a22 * (-b11 + b12 + b21 - b22 - b23 - b31 + b33);
      m[3] = (-a11 + a21 + a22) * (b11 - b12 + b22);
      m[4] = (a21 + a22) * (-b11 + b12);
      m[5] = a11 * b11;
      m[6] = (-a11 + a31 + a32) * (b11 - b13 + b23);
      m[7] = (-a11 + a31) * (b13 - b23);
      m[8] = (a31 + a32) * (-b11 + b13);
      m[9] = (a11 + a12 + a13 - a22 - a23 - a31 - a32) * b23;
      m[10] = a32 * (-b11 + b13 + b21 - b22 - b23 - b31 + b32);
      m[11] = (-a13 + a32 + a33) * (b22 + b31 - b32);
      m[12] = (a13 - a33) * (b22 - b32);
      m[13] = a13 * b31;
      m[14] = (a32 + a33) * (-b31 + b32);
      m[15] = (-a13 + a22 + a23) * (b23 + b31 - b33);
      m[16] = (a13 - a23) * (b23 - b33);
      m[17] = (a22 + a23) * (-b31 + b33);
      m[18] = a12 * b21;
      m[19] = a23 * b32;
      m[20] = a21 * b13;
      m[21] = a31 * b12;
      m[22] = a33 * b33;
      // entries of A*B as sums of the products (m[k] is the paper's m_{k+1}), column by column
      const double p[3][3] = {
          {m[5] + m[13] + m[18], m[1] + m[2] + m[3] + m[5] + m[13] + m[15] + m[16],
           m[5] + m[6] + m[7] + m[10] + m[11] + m[12] + m[13]},
          {m[0] + m[3] + m[4] + m[5] + m[11] + m[13] + m[14], m[1] + m[3] + m[4] + m[5] + m[19],
           m[11] + m[12] + m[13] + m[14] + m[21]},
          {m[5] + m[6] + m[8] + m[9] + m[13] + m[15] + m[17], m[13] + m[15] + m[16] + m[17] + m[20],
           m[5] + m[6] + m[7] + m[8] + m[22]}};
      storeScaled<3, 3>(p, C.data, ldc, alpha, beta);
    }
  } else if (!transA && !transB && A.numRows == 4 && A.numCols == 3 && B.numCols == 4) {
    // (4x3)*(3x4): each entry a sum of three products
    const double* a = A.data;
    const double* b = B.data;
    const double* a0 = a;
    const double* a1 = a + lda;
    const double* a2 = a + 2 * static_cast<std::size_t>(lda);
    double p[4][4];
    for (unsigned j = 0; j < 4; ++j) {
      // Column j of B supplies the three weights with which the columns of A are summed into
      // column j of the product.
      const double* bj = b + static_cast<std::size_t>(j) * ldb;
      for (unsigned i = 0; i < 4; ++i) p[j][i] = a0[i] * bj[0] + a1[i] * bj[1] + a2[i] * bj[2];
    }
    storeScaled<4, 4>(p, C.data, ldc, alpha, beta);
  } else {
    // C = alpha*op(A)*op(B) + beta*C
    const char ta = transA ? 'T' : 'N';
    const char tb = transB ? 'T' : 'N';
    // Sizes are those after transposition: a 3 x 4 A with transA gives 4 rows and an inner size of
    // 3. The leading dimensions stay those of the stored arrays.
    const mathshim::MKL_INT rows = static_cast<mathshim::MKL_INT>(transA ? A.numCols : A.numRows);
    const mathshim::MKL_INT cols = static_cast<mathshim::MKL_INT>(transB ? B.numRows : B.numCols);
    const mathshim::MKL_INT inner = static_cast<mathshim::MKL_INT>(transA ? A.numRows : A.numCols);
    const mathshim::MKL_INT la = static_cast<mathshim::MKL_INT>(lda);
    const mathshim::MKL_INT lb = static_cast<mathshim::MKL_INT>(ldb);
    const mathshim::MKL_INT lc = static_cast<mathshim::MKL_INT>(ldc);
    mathshim::dgemm(&ta, &tb, &rows, &cols, &inner, &alpha, A.data, &la, B.data, &lb, &beta, C.data,
                    &lc);
  }
  // The branches write only C's own elements; when C is an off-diagonal block of a symmetric base,
  // the mirrored half is brought up to date here.
  C.mirrorIntoSymmetricBase();
}
