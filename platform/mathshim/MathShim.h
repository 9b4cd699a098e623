#pragma once

// Dense BLAS, LAPACK, vector-math and matrix-copy routines under their oneMKL names and
// argument orders, column-major, 32-bit integers. dgemv, dgemm and dscal run on OpenBLAS,
// dsyev on LAPACKE; the others are plain loops here.
//
// Conventions of this layer:
// - beta == 0 never reads the target (NaN or infinity there does not propagate); in the
//   matrix copies and sums a zero factor does not read its operand.
// - mkl_domatcopy and mkl_domatadd allow the target to overlap an input; mkl_dimatcopy scales
//   in place with trans 'N' only (other values leave AB unchanged).
// - Matrix element (i, j) is at a[i + j*lda]; ordering must be 'C' (column-major), any other
//   ordering leaves the target unchanged.

#include <cstddef>

namespace mathshim {

using MKL_INT = int;

// Threads of the BLAS library. Its products here are far too small for threads: the layer links
// the serial OpenBLAS build, which runs on the calling thread and starts none. Where a host
// program has loaded a threaded OpenBLAS first (that library then serves this layer too), its
// count is set to 1 when the layer is loaded, unless the environment variable
// TALVERO_BLAS_THREADS holds a larger whole number.
int blasThreads();
// The thread count that a value of TALVERO_BLAS_THREADS asks for: 1 for a missing, empty,
// non-numeric or non-positive value, at most 256.
int blasThreadsFor(const char* value);

// y := alpha*op(A)*x + beta*y, A m x n, trans 'N' or 'T'
void dgemv(const char* trans, const MKL_INT* m, const MKL_INT* n, const double* alpha,
           const double* a, const MKL_INT* lda, const double* x, const MKL_INT* incx,
           const double* beta, double* y, const MKL_INT* incy);

// C := alpha*op(A)*op(B) + beta*C, op(A) m x k, op(B) k x n, C m x n
void dgemm(const char* transa, const char* transb, const MKL_INT* m, const MKL_INT* n,
           const MKL_INT* k, const double* alpha, const double* a, const MKL_INT* lda,
           const double* b, const MKL_INT* ldb, const double* beta, double* c, const MKL_INT* ldc);

// x := a*x
void dscal(const MKL_INT* n, const double* a, double* x, const MKL_INT* incx);

// y := a*x + b*y
void daxpby(const MKL_INT* n, const double* a, const double* x, const MKL_INT* incx,
            const double* b, double* y, const MKL_INT* incy);

// Eigenvalues w (ascending) and, for jobz 'V', orthonormal eigenvectors in the columns of a,
// of the symmetric n x n matrix a whose uplo ('U' or 'L') triangle is read; lwork >= 3n - 1.
// info: 0 ok, < 0 a bad argument, > 0 no convergence.
void dsyev(const char* jobz, const char* uplo, const MKL_INT* n, double* a, const MKL_INT* lda,
           double* w, double* work, const MKL_INT* lwork, MKL_INT* info);

// r := a + b, r := a - b over n entries (r may be a or b)
void vdAdd(const MKL_INT n, const double* a, const double* b, double* r);
void vdSub(const MKL_INT n, const double* a, const double* b, double* r);

// B := alpha*op(A), A rows x cols with lda, B with ldb; trans 'N' or 'T'
void mkl_domatcopy(char ordering, char trans, std::size_t rows, std::size_t cols,
                   const double alpha, const double* A, std::size_t lda, double* B,
                   std::size_t ldb);

// AB := alpha*AB in place, AB rows x cols; trans 'N' only, lda == ldb
void mkl_dimatcopy(char ordering, char trans, std::size_t rows, std::size_t cols,
                   const double alpha, double* AB, std::size_t lda, std::size_t ldb);

// C := alpha*op(A) + beta*op(B), C rows x cols; transa, transb 'N' or 'T'
void mkl_domatadd(char ordering, char transa, char transb, std::size_t rows, std::size_t cols,
                  const double alpha, const double* A, std::size_t lda, const double beta,
                  const double* B, std::size_t ldb, double* C, std::size_t ldc);

}  // namespace mathshim
