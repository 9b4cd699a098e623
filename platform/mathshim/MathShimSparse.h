#pragma once

// Sparse routines of the legacy CSR3 interface, in our own code.
//
// CSR3 here is always general and one-based: an m-row matrix has row starts ia[0..m]
// (ia[0] = 1, ia[m] = nnz + 1), and entry p (zero-based position) of row i lies at positions
// ia[i] - 1 <= p < ia[i + 1] - 1 with column ja[p] (one-based) and value a[p]. Where a routine
// takes separate row begins and row ends (pntrb, pntre), row i is pntrb[i] - 1 <= p < pntre[i] - 1.
// Dense operands are column-major: element (i, j) at x[i + j * ld].
// Transposition flags: 'T', 't', 'C' or 'c' transpose (real data), anything else does not.
// The routines never throw; the caller keeps the arrays and dimensions consistent.
namespace mathshim {

/// Triplets to CSR3. rowind, colind (one-based) and acoo hold nnz entries of an m x n matrix;
/// ia gets m + 1 row starts, ja and acsr nnz entries. Columns ascend within each row;
/// duplicated positions are kept, in input order. Returns 0, or 1 when an index lies outside
/// the matrix (nothing is written then).
int mkl_dcsrcoo(int m, int n, int nnz, const double* acoo, const int* rowind, const int* colind,
                double* acsr, int* ja, int* ia);

/// Dense to CSR3: the non-zero elements (x != 0) of the m x n matrix adns with leading dimension
/// lda, row by row, at most nzmax of them. Returns 0, or the one-based row at which nzmax was
/// exceeded; that row and the ones after it are then stored empty.
int mkl_ddnscsr(int m, int n, const double* adns, int lda, double* acsr, int* ja, int* ia,
                int nzmax);

/// y := op(A) x for a square m x m CSR3 matrix A.
void mkl_dcsrgemv(char transa, int m, const double* a, const int* ia, const int* ja,
                  const double* x, double* y);

/// y := alpha op(A) x + beta y for an m x k CSR3 matrix A (x has k entries and y m for 'N',
/// x m and y k for 'T'). With beta = 0 y is only written.
void mkl_dcsrmv(char transa, int m, int k, double alpha, const double* val, const int* indx,
                const int* pntrb, const int* pntre, const double* x, double beta, double* y);

/// C := alpha op(A) B + beta C for an m x k CSR3 matrix A and dense B and C with n columns
/// (B k x n and C m x n for 'N', B m x n and C k x n for 'T'). With beta = 0 C is only written.
void mkl_dcsrmm(char transa, int m, int n, int k, double alpha, const double* val, const int* indx,
                const int* pntrb, const int* pntre, const double* b, int ldb, double beta,
                double* c, int ldc);

/// C := op(A) B for CSR3 matrices, A m x n with (a, ja, ia), B with (b, jb, ib) and k columns;
/// B has n rows for 'N' and m rows for 'T', C has m rows for 'N' and n rows for 'T'.
/// request 1 writes the row starts ic (rows of C + 1) only; request 2 then writes jc and c,
/// at most nzmax entries. Entries of C are the structural products (cancellations stay
/// stored), duplicated positions of A or B are summed, and the columns of every row of C
/// ascend. Returns 0, the one-based row of C at which nzmax was exceeded (request 2; the
/// entries before it are written), or -1 for another request.
int mkl_dcsrmultcsr(char trans, int request, int m, int n, int k, const double* a, const int* ja,
                    const int* ia, const double* b, const int* jb, const int* ib, double* c,
                    int* jc, int* ic, int nzmax);

}  // namespace mathshim
