/*
 * Column-major dense kernels that take their scalars by pointer and either pass them to OpenBLAS
 * or LAPACKE by value or run a loop here. The BLAS thread count is set once, while the constant
 * blasThreadsAtLoad is initialised at load time. The wrappers of dgemv and dgemm clear the target
 * themselves when beta is zero and then call cblas. The matrix copy and sum first compare the
 * address ranges of source and target, and go through a heap buffer only when an overlap would let
 * a write destroy an element still to be read.
 */
#include <cblas.h>
#include <lapacke.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "MathShim.h"

namespace mathshim {

namespace {

const long maxBlasThreads = 256;

// Returns the count so that it can serve as the initialiser of a constant, which is what makes it
// run at load.
int setBlasThreadsFromEnvironment() {
  const int count = blasThreadsFor(std::getenv("TALVERO_BLAS_THREADS"));
  openblas_set_num_threads(count);
  return count;
}

// set once per loaded library or program that holds this layer
const int blasThreadsAtLoad = setBlasThreadsFromEnvironment();

// 'C' counts as a transpose because the data are real and conjugation changes nothing.
bool isTransposed(char trans) {
  return trans == 'T' || trans == 't' || trans == 'C' || trans == 'c';
}

CBLAS_TRANSPOSE cblasTrans(char trans) { return isTransposed(trans) ? CblasTrans : CblasNoTrans; }

// first element of a strided vector of n entries as BLAS walks it (negative steps start at the end)
std::ptrdiff_t startIndex(MKL_INT n, MKL_INT inc) {
  // With n = 3 and inc = -1 the walk starts at index 2 and visits 2, 1, 0, so x stays the pointer
  // to the lowest address.
  return inc < 0 ? static_cast<std::ptrdiff_t>(n - 1) * -inc : 0;
}

// The order of clearing does not matter, so a negative step is walked upwards from x and reaches
// the same elements.
void zeroStrided(MKL_INT n, double* x, MKL_INT inc) {
  std::ptrdiff_t step = inc < 0 ? -inc : inc;
  for (MKL_INT i = 0; i < n; ++i) x[i * step] = 0.0;
}

// number of doubles from the first to the last element of a rows x cols column-major matrix
std::size_t span(std::size_t rows, std::size_t cols, std::size_t ld) {
  // The padding below the last column is left out: 2 x 3 with ld 4 spans 4 * 2 + 2 = 10 doubles,
  // not 12.
  return rows == 0 || cols == 0 ? 0 : ld * (cols - 1) + rows;
}

// Compares half-open byte ranges as integers, since ordering pointers of unrelated arrays is
// unspecified. Two matrices interleaved in each other's padding count as overlapping too, which
// costs a copy but no wrong result.
bool overlaps(const double* a, std::size_t spanA, const double* b, std::size_t spanB) {
  if (spanA == 0 || spanB == 0) return false;
  auto a0 = reinterpret_cast<std::uintptr_t>(a);
  auto b0 = reinterpret_cast<std::uintptr_t>(b);
  return a0 < b0 + spanB * sizeof(double) && b0 < a0 + spanA * sizeof(double);
}

// element (i, j) of op(A)
inline double opElement(const double* A, std::size_t lda, bool trans, std::size_t i,
                        std::size_t j) {
  return trans ? A[j + i * lda] : A[i + j * lda];
}

}  // namespace

int blasThreadsFor(const char* value) {
  if (value == nullptr || *value == '\0') return 1;
  errno = 0;
  char* end = nullptr;
  const long count = std::strtol(value, &end, 10);
  // strtol reports overflow through errno, which is why it is cleared before the call. A rest such
  // as the x of "3x" makes the whole value invalid, giving 1.
  if (errno != 0 || *end != '\0' || count < 1) return 1;
  return static_cast<int>(count < maxBlasThreads ? count : maxBlasThreads);
}

int blasThreads() {
  (void)blasThreadsAtLoad;
  return openblas_get_num_threads();
}

void dgemv(const char* trans, const MKL_INT* m, const MKL_INT* n, const double* alpha,
           const double* a, const MKL_INT* lda, const double* x, const MKL_INT* incx,
           const double* beta, double* y, const MKL_INT* incy) {
  // op(A) has n rows when transposed, so y then has n entries. It is cleared before the size test
  // below, so that with beta 0 an empty A still gives y = 0.
  const MKL_INT lengthY = isTransposed(*trans) ? *n : *m;
  // BLAS may form 0*y, which keeps a NaN in y alive
  if (*beta == 0.0 && lengthY > 0) zeroStrided(lengthY, y, *incy);
  if (*m <= 0 || *n <= 0) return;
  cblas_dgemv(CblasColMajor, cblasTrans(*trans), *m, *n, *alpha, a, *lda, x, *incx, *beta, y,
              *incy);
}

void dgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
           const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
           const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc) {
  // k is not tested, because an empty product must still scale C by beta.
  if (*m <= 0 || *n <= 0) return;
  if (*beta == 0.0) {
    // Only the first m rows of each column are cleared; the padding up to ldc belongs to the
    // caller.
    for (MKL_INT j = 0; j < *n; ++j)
      for (MKL_INT i = 0; i < *m; ++i) c[i + static_cast<std::ptrdiff_t>(j) * *ldc] = 0.0;
  }
  cblas_dgemm(CblasColMajor, cblasTrans(*transa), cblasTrans(*transb), *m, *n, *k, *alpha, a, *lda,
              b, *ldb, *beta, c, *ldc);
}

void dscal(const MKL_INT* n, const double* a, double* x, const MKL_INT* incx) {
  if (*n <= 0) return;
  cblas_dscal(*n, *a, x, *incx);
}

void daxpby(const MKL_INT* n, const double* a, const double* x, const MKL_INT* incx,
            const double* b, double* y, const MKL_INT* incy) {
  // y = a*x + b*y, a zero factor leaves its operand unread
  const MKL_INT count = *n;
  const double fa = *a;
  const double fb = *b;
  if (*incx == 1 && *incy == 1) {
    // unit steps: one plain loop per case of zero factors
    if (fa != 0.0 && fb != 0.0) {
      for (MKL_INT i = 0; i < count; ++i) y[i] = fa * x[i] + fb * y[i];
    } else if (fa != 0.0) {
      for (MKL_INT i = 0; i < count; ++i) y[i] = fa * x[i];
    } else if (fb != 0.0) {
      // Adding 0.0 turns a negative zero into a positive one, as the strided loop below does with
      // its sum that starts at 0.0.
      for (MKL_INT i = 0; i < count; ++i) y[i] = 0.0 + fb * y[i];
    } else {
      for (MKL_INT i = 0; i < count; ++i) y[i] = 0.0;
    }
    return;
  }
  std::ptrdiff_t ix = startIndex(count, *incx);
  std::ptrdiff_t iy = startIndex(count, *incy);
  for (MKL_INT i = 0; i < count; ++i, ix += *incx, iy += *incy) {
    // The test replaces the product, since 0.0 times NaN or infinity would be NaN.
    double sum = fa == 0.0 ? 0.0 : fa * x[ix];
    if (fb != 0.0) sum += fb * y[iy];
    y[iy] = sum;
  }
}

void dsyev(const char* jobz, const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda,
           double* w, double* work, const MKL_INT* lwork, MKL_INT* info) {
  *info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, *jobz, *uplo, *n, a, *lda, w, work, *lwork);
}

// Entry i is read before r[i] is written, which is what permits r to be a or b. An r shifted
// against an operand would read entries already replaced.
void vdAdd(const MKL_INT n, const double* a, const double* b, double* r) {
  for (MKL_INT i = 0; i < n; ++i) r[i] = a[i] + b[i];
}

void vdSub(const MKL_INT n, const double* a, const double* b, double* r) {
  for (MKL_INT i = 0; i < n; ++i) r[i] = a[i] - b[i];
}

void mkl_domatcopy(char ordering, char trans, std::size_t rows, std::size_t cols,
                   const double alpha, const double* A, std::size_t lda, double* B,
                   std::size_t ldb) {
  if ((ordering != 'C' && ordering != 'c') || rows == 0 || cols == 0) return;
  const bool t = isTransposed(trans);
  // B is rows x cols, or cols x rows when transposed
  const std::size_t rowsB = t ? cols : rows;
  const std::size_t colsB = t ? rows : cols;
  if (alpha == 0.0) {
    for (std::size_t j = 0; j < colsB; ++j)
      for (std::size_t i = 0; i < rowsB; ++i) B[i + j * ldb] = 0.0;
    return;
  }
  // an overlapping source is copied first, unless it is the target itself element by element
  std::unique_ptr<double[]> copy;
  // Here each element is read and written at the same address in one step, so no copy is needed.
  const bool sameElements = !t && A == B && lda == ldb;
  if (!sameElements && overlaps(A, span(rows, cols, lda), B, span(rowsB, colsB, ldb))) {
    // Transposing {1, 2, 3, 4} onto itself directly would write 3 over the 2 at index 1 before
    // index 2 reads it. The copy is packed, hence lda becomes rows. A failed allocation returns
    // with B unchanged.
    copy.reset(new (std::nothrow) double[rows * cols]);
    if (!copy) return;
    for (std::size_t j = 0; j < cols; ++j)
      for (std::size_t i = 0; i < rows; ++i) copy[i + j * rows] = A[i + j * lda];
    A = copy.get();
    lda = rows;
  }
  // B = alpha*op(A)
  for (std::size_t j = 0; j < colsB; ++j)
    for (std::size_t i = 0; i < rowsB; ++i) B[i + j * ldb] = alpha * opElement(A, lda, t, i, j);
}

void mkl_dimatcopy(char ordering, char trans, std::size_t rows, std::size_t cols,
                   const double alpha, double* AB, std::size_t lda, std::size_t ldb) {
  if ((ordering != 'C' && ordering != 'c') || (trans != 'N' && trans != 'n') || lda != ldb) return;
  for (std::size_t j = 0; j < cols; ++j)
    for (std::size_t i = 0; i < rows; ++i) AB[i + j * lda] *= alpha;
}

void mkl_domatadd(char ordering, char transa, char transb, std::size_t rows, std::size_t cols,
                  const double alpha, const double* A, std::size_t lda, const double beta,
                  const double* B, std::size_t ldb, double* C, std::size_t ldc) {
  if ((ordering != 'C' && ordering != 'c') || rows == 0 || cols == 0) return;
  const bool ta = isTransposed(transa);
  const bool tb = isTransposed(transb);
  const bool readA = alpha != 0.0;
  const bool readB = beta != 0.0;
  // an input that overlaps C other than element by element forces a temporary result
  auto unsafe = [&](const double* X, std::size_t ldx, bool tx) {
    // An input lying exactly on C is read at (i, j) before that element is written.
    if (!tx && X == C && ldx == ldc) return false;
    // op(X) is rows x cols, so a transposed X is stored as cols x rows.
    return overlaps(X, tx ? span(cols, rows, ldx) : span(rows, cols, ldx), C,
                    span(rows, cols, ldc));
  };
  // An input with a zero factor is not read, so its overlap is harmless.
  const bool useTemporary = (readA && unsafe(A, lda, ta)) || (readB && unsafe(B, ldb, tb));
  std::unique_ptr<double[]> temporary;
  double* target = C;
  std::size_t ldt = ldc;
  if (useTemporary) {
    temporary.reset(new (std::nothrow) double[rows * cols]);
    if (!temporary) return;
    target = temporary.get();
    ldt = rows;
  }
  // C = alpha*op(A) + beta*op(B)
  for (std::size_t j = 0; j < cols; ++j) {
    for (std::size_t i = 0; i < rows; ++i) {
      double sum = readA ? alpha * opElement(A, lda, ta, i, j) : 0.0;
      if (readB) sum += beta * opElement(B, ldb, tb, i, j);
      target[i + j * ldt] = sum;
    }
  }
  // Copies back element by element, so the padding rows of C keep their values.
  if (useTemporary) {
    for (std::size_t j = 0; j < cols; ++j)
      for (std::size_t i = 0; i < rows; ++i) C[i + j * ldc] = target[i + j * ldt];
  }
}

}  // namespace mathshim
