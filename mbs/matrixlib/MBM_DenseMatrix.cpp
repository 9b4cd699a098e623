/*
 * Implements arithmetic on column-major dense matrices, for whole matrices and for windows into a
 * larger base alike. Small shapes have template loops of fixed size, and general products, sums
 * and copies go to the library routines behind mathshim. The column stride comes from
 * getLeadingDimension, which lets the same code work on a window. Sums, transposed copies and
 * in-place scaling end with mirrorIntoSymmetricBase, which keeps both halves of a symmetric base
 * equal.
 */
#include "MBM_DenseMatrix.h"

#include <cmath>
#include <cstddef>

#include "MBM_DenseSubMatrix.h"
#include "MBM_DenseVector.h"
#include "MBM_Util.h"
#include "MathShim.h"

namespace {

using mathshim::MKL_INT;

// y = alpha*v + beta*y for N entries
template <unsigned N>
void storeScaled(const double* v, double* y, double alpha, double beta) {
  // With beta = 0 the old y is not read, so it may be uninitialized; computing 0 * y would carry a
  // NaN into the result.
  if (alpha == 1.0 && beta == 0.0) {
    for (unsigned i = 0; i < N; ++i) y[i] = v[i];
  } else if (alpha == 1.0) {
    for (unsigned i = 0; i < N; ++i) y[i] = v[i] + beta * y[i];
  } else if (beta == 0.0) {
    for (unsigned i = 0; i < N; ++i) y[i] = alpha * v[i];
  } else {
    for (unsigned i = 0; i < N; ++i) y[i] = alpha * v[i] + beta * y[i];
  }
}

// y = alpha*op(A)*x + beta*y for a fixed R x C shape of A, entry by entry
template <unsigned R, unsigned C>
void fixedMatVec(const double* a, unsigned ld, bool transposed, const double* x, double* y,
                 double alpha, double beta) {
  if (transposed) {
    // The sums are collected in a local array and reach y only at the end, so y may share storage
    // with x. The transposed form makes C sums over R rows: a 3 x 4 block reads three entries of x
    // and writes four of y.
    double ax[C];
    for (unsigned c = 0; c < C; ++c) {
      const double* column = a + c * ld;
      double sum = column[0] * x[0];
      for (unsigned r = 1; r < R; ++r) sum += column[r] * x[r];
      ax[c] = sum;
    }
    storeScaled<C>(ax, y, alpha, beta);
    return;
  }
  double ax[R];
  for (unsigned r = 0; r < R; ++r) {
    double sum = a[r] * x[0];
    for (unsigned c = 1; c < C; ++c) sum += a[r + c * ld] * x[c];
    ax[r] = sum;
  }
  storeScaled<R>(ax, y, alpha, beta);
}

// The small blocks of the bodies and locks (3 or 4 rows against 1, 3 or 4 columns) by the
// fixed-shape product; false, with y untouched, for every other shape.
bool smallMatVec(unsigned rows, unsigned cols, const double* a, unsigned ld, bool transposed,
                 const double* x, double* y, double alpha, double beta) {
  switch (10 * rows + cols) {
    case 31: fixedMatVec<3, 1>(a, ld, transposed, x, y, alpha, beta); return true;
    case 33: fixedMatVec<3, 3>(a, ld, transposed, x, y, alpha, beta); return true;
    case 34: fixedMatVec<3, 4>(a, ld, transposed, x, y, alpha, beta); return true;
    case 41: fixedMatVec<4, 1>(a, ld, transposed, x, y, alpha, beta); return true;
    case 43: fixedMatVec<4, 3>(a, ld, transposed, x, y, alpha, beta); return true;
    case 44: fixedMatVec<4, 4>(a, ld, transposed, x, y, alpha, beta); return true;
    default: return false;
  }
}

// C = alpha*A + beta*B for a fixed N x N shape, entry by entry
template <unsigned N>
void fixedMatAdd(const MBM_DenseMatrix& A, const MBM_DenseMatrix& B, MBM_DenseMatrix& C,
                 double alpha, double beta) {
  const unsigned lda = A.getLeadingDimension();
  const unsigned ldb = B.getLeadingDimension();
  const unsigned ldc = C.getLeadingDimension();
  for (unsigned j = 0; j < N; ++j) {
    for (unsigned i = 0; i < N; ++i) {
      // Both operands are read at (i, j) before C is written there, so C may be the same matrix as
      // A or B. With beta = 0 the entries of B are not read.
      const double a = A.data[i + j * lda];
      if (beta == 0.0) {
        C.data[i + j * ldc] = alpha * a;
      } else if (alpha == 1.0 && beta == 1.0) {
        C.data[i + j * ldc] = a + B.data[i + j * ldb];
      } else {
        C.data[i + j * ldc] = alpha * a + beta * B.data[i + j * ldb];
      }
    }
  }
}

}  // namespace

MBM_DenseMatrix::MBM_DenseMatrix(unsigned rows, unsigned cols)
    : MBM_Matrix(rows, cols), data(nullptr) {}

// The array is not taken over here; a derived copy constructor decides whether to allocate its own
// or to share the pointer.
MBM_DenseMatrix::MBM_DenseMatrix(const MBM_DenseMatrix& other) : MBM_Matrix(other), data(nullptr) {}

void MBM_DenseMatrix::fill(const std::string& pattern) {
  // Runs before the null test, so the generator is reseeded even when there is no array to fill.
  MBM_reseedRandom();
  if (!data) return;
  const unsigned ld = getLeadingDimension();
  if (pattern == "Random") {
    // row index outer, column index inner
    for (unsigned i = 0; i < numRows; ++i) {
      for (unsigned j = 0; j < numCols; ++j) {
        // value = s*r1/32767 with the sign s from the parity of r2
        int r1 = MBM_drawRandom();
        // Two draws per entry, consumed row by row, so the column stride has no influence on the
        // values. For example, r1 = 32767 with an even r2 gives -1.0.
        int r2 = MBM_drawRandom();
        double s = (r2 % 2 == 1) ? 1.0 : -1.0;
        data[i + j * ld] = s * r1 / 32767.0;
      }
    }
  } else if (pattern == "Unit") {
    for (unsigned i = 0; i < numRows; ++i)
      for (unsigned j = 0; j < numCols; ++j) data[i + j * ld] = (i == j) ? 1.0 : 0.0;
  }
}

bool MBM_DenseMatrix::isIdentityMatrix() const {
  if (numRows != numCols || numRows == 0) return false;
  for (unsigned i = 0; i < numRows; ++i) {
    for (unsigned j = 0; j < numCols; ++j) {
      const double identity = (i == j) ? 1.0 : 0.0;
      // The tolerance is an absolute bound on each entry, and a deviation equal to it still
      // passes.
      if (std::fabs(getValue(i, j) - identity) > zeroTolerance) return false;
    }
  }
  return true;
}

void MBM_DenseMatrix::matVecMult(const MBM_DenseVector& x, MBM_DenseVector& y, bool transposed,
                                 double alpha, double beta) const {
  const unsigned ld = getLeadingDimension();
  if (isDiagonal()) {
    // y_i = alpha*A_ii*x_i + beta*y_i, whatever the transposition flag
    for (unsigned i = 0; i < numRows; ++i) {
      // Diagonal entries lie ld + 1 apart. The index is widened before the multiplication, which
      // could wrap in 32 bits for a large matrix.
      const double product = alpha * data[static_cast<std::size_t>(i) * (ld + 1)] * x.data[i];
      y.data[i] = (beta == 0.0) ? product : product + beta * y.data[i];
    }
    return;
  }
  // a transposed product with alpha = 0 is left to the library
  if ((numRows == 3 || numRows == 4) && (!transposed || alpha != 0.0) &&
      smallMatVec(numRows, numCols, data, ld, transposed, x.data, y.data, alpha, beta))
    return;
  // y = alpha*op(A)*x + beta*y
  const char trans = transposed ? 'T' : 'N';
  // m and n describe A as it is stored, for a transposed product too; x then has numRows entries
  // and y has numCols. dgemv needs x and y to be separate arrays.
  const MKL_INT m = static_cast<MKL_INT>(numRows);
  const MKL_INT n = static_cast<MKL_INT>(numCols);
  const MKL_INT lda = static_cast<MKL_INT>(ld);
  const MKL_INT one = 1;
  mathshim::dgemv(&trans, &m, &n, &alpha, data, &lda, x.data, &one, &beta, y.data, &one);
}

void MBM_DenseMatrix::matMatAdd(const MBM_DenseMatrix& B, MBM_DenseMatrix& C, bool transA,
                                bool transB, double alpha, double beta) const {
  const MBM_DenseMatrix& A = *this;
  // The two small shapes are taken before alpha and beta are tested, so there a zero alpha still
  // multiplies the entries of A.
  if (!transA && !transB && numRows == 3 && numCols == 3) {
    fixedMatAdd<3>(A, B, C, alpha, beta);
  } else if (!transA && !transB && numRows == 4 && numCols == 4) {
    fixedMatAdd<4>(A, B, C, alpha, beta);
  } else if (alpha == 0.0) {
    // A drops out of the sum and its entries are not read.
    B.assignScaled(C, beta, transB);
  } else if (beta == 0.0) {
    A.assignScaled(C, alpha, transA);
  } else {
    // The vector routines run over one unbroken stretch of numbers, but the columns of a window
    // are separated by other entries of its base. With 5 rows in a base of stride 10, the sixth
    // number is not the start of the window's second column, so a window among the three takes the
    // general path.
    const bool contiguous =
        !transA && !transB && !A.isSubMatrix() && !B.isSubMatrix() && !C.isSubMatrix();
    const MKL_INT countA = static_cast<MKL_INT>(A.numRows * A.numCols);
    const MKL_INT countB = static_cast<MKL_INT>(B.numRows * B.numCols);
    if (contiguous && alpha == 1.0 && beta == 1.0) {
      // C = A + B
      mathshim::vdAdd(countA, A.data, B.data, C.data);
    } else if (contiguous && alpha == 1.0 && beta == -1.0) {
      // C = A - B
      mathshim::vdSub(countA, A.data, B.data, C.data);
    } else if (contiguous && alpha == -1.0 && beta == 1.0) {
      // C = B - A
      mathshim::vdSub(countB, B.data, A.data, C.data);
    } else {
      // C = alpha*op(A) + beta*op(B)
      mathshim::mkl_domatadd('C', transA ? 'T' : 'N', transB ? 'T' : 'N', C.numRows, C.numCols,
                             alpha, A.data, A.getLeadingDimension(), beta, B.data,
                             B.getLeadingDimension(), C.data, C.getLeadingDimension());
    }
  }
  // Placed behind all branches, because assignScaled and the library calls write only the target
  // itself.
  C.mirrorIntoSymmetricBase();
}

void MBM_DenseMatrix::assignScaled(MBM_DenseMatrix& D, double alpha, bool transposed) const {
  // D = alpha*op(S); a view keeps its base's stride, an owning target is packed
  const std::size_t ldb =
      D.isSubMatrix() ? D.getLeadingDimension() : (transposed ? numCols : numRows);
  mathshim::mkl_domatcopy('C', transposed ? 'T' : 'N', numRows, numCols, alpha, data,
                          getLeadingDimension(), D.data, ldb);
}

void MBM_DenseMatrix::assignTransposed(MBM_DenseMatrix& D) const {
  assignScaled(D, 1.0, true);
  D.mirrorIntoSymmetricBase();
}

void MBM_DenseMatrix::scaleInPlace(double alpha) {
  // The mirroring is skipped too, as no entry changes.
  if (alpha == 1.0) return;
  const unsigned ld = getLeadingDimension();
  // The same stride before and after leaves every column where it was.
  mathshim::mkl_dimatcopy('C', 'N', numRows, numCols, alpha, data, ld, ld);
  mirrorIntoSymmetricBase();
}

// A diagonal block of the base is its own mirror image, so only off-diagonal windows have a second
// place to update.
void MBM_DenseMatrix::mirrorIntoSymmetricBase() {
  if (!isSubMatrix() || !isOffDiagonalBlockOfSymmetric()) return;
  // The cast relies on the isSubMatrix test above.
  const MBM_DenseSubMatrix& window = static_cast<const MBM_DenseSubMatrix&>(*this);
  if (!data || !window.baseMatrix || !window.baseMatrix->data) return;
  double* base = window.baseMatrix->data;
  // One stride serves both sides, since the window lies in the base's array. With ld = 6 and a 3 x
  // 2 window at row 0, column 3, entry (2, 1) is read from data[8] and written to base row 4,
  // column 2, which is base[16].
  const unsigned ld = window.leadingDimension;
  // base(colOffset + j, rowOffset + i) = window(i, j)
  for (unsigned j = 0; j < numCols; ++j)
    for (unsigned i = 0; i < numRows; ++i)
      base[(window.colOffset + j) + (window.rowOffset + i) * ld] = data[i + j * ld];
}
