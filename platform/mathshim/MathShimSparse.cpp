/*
 * Conversions to one-based CSR3 and products with such matrices. Both conversions fill caller
 * arrays and build the row starts as running sums of entry counts. The matrix-vector product is
 * the kernel under mkl_dcsrgemv and mkl_dcsrmm, which only arrange its arguments. The sparse
 * product runs in two calls, one to count and one to fill, and handles a transposed left factor by
 * building its transpose first.
 */
#include "MathShimSparse.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace mathshim {

namespace {

bool isTransposed(char trans) {
  return trans == 'T' || trans == 't' || trans == 'C' || trans == 'c';
}

// CSR3 of A^T (n x m) from the CSR3 arrays of A (m x n); rows of A^T come out sorted.
void transposeCsr(int m, int n, const double* a, const int* ja, const int* ia,
                  std::vector<double>& at, std::vector<int>& jat, std::vector<int>& iat) {
  // Relies on ia[m] being nnz + 1.
  const int nnz = ia[m] - 1;
  at.resize(nnz);
  jat.resize(nnz);
  iat.assign(static_cast<std::size_t>(n) + 1, 0);
  // Column numbers are one-based, so the count of column c lands in iat[c], one place after its
  // row start. For columns 1, 3, 1 and n = 3 the counts 0, 2, 0, 1 become the starts 1, 3, 3, 4.
  for (int p = 0; p < nnz; ++p) ++iat[ja[p]];
  iat[0] = 1;
  for (int c = 0; c < n; ++c) iat[c + 1] += iat[c];
  // A separate cursor per row, since iat must keep the starts.
  std::vector<int> next(iat.begin(), iat.end() - 1);
  for (int i = 0; i < m; ++i) {
    for (int p = ia[i] - 1; p < ia[i + 1] - 1; ++p) {
      // The cursor is one-based; i ascends in the outer loop, which is what sorts each row of the
      // transpose.
      const int q = next[ja[p] - 1]++ - 1;
      jat[q] = i + 1;
      at[q] = a[p];
    }
  }
}

// Row-by-row product C := L B of CSR3 matrices (L with `rows` rows, B with k columns),
// gathering each row of C in a dense accumulator flagged by `marker`.
int multiplyRows(int request, int rows, int k, const double* a, const int* ja, const int* ia,
                 const double* b, const int* jb, const int* ib, double* c, int* jc, int* ic,
                 int nzmax) {
  // Holds the last row that touched each column. Row numbers differ, so nothing needs resetting
  // between rows; -1 matches no row.
  std::vector<int> marker(k, -1);
  std::vector<double> sum(request == 2 ? k : 0);
  std::vector<int> columns;
  long long count = 0;
  if (request == 1) ic[0] = 1;
  for (int i = 0; i < rows; ++i) {
    columns.clear();
    for (int p = ia[i] - 1; p < ia[i + 1] - 1; ++p) {
      const int j = ja[p] - 1;
      for (int q = ib[j] - 1; q < ib[j + 1] - 1; ++q) {
        const int col = jb[q] - 1;
        if (marker[col] != i) {
          marker[col] = i;
          columns.push_back(col);
          // The first touch assigns, which discards the sum of an earlier row. With products 2 * 5
          // and 3 * 1 on one column, the sum starts at 10 and ends at 13, as one entry.
          if (request == 2) sum[col] = a[p] * b[q];
        } else if (request == 2) {
          sum[col] += a[p] * b[q];
        }
      }
    }
    const long long rowCount = static_cast<long long>(columns.size());
    if (request == 1) {
      // ic stores count + 1, so the count may reach at most INT_MAX - 1.
      if (count + rowCount > INT_MAX - 1) return i + 1;
      count += rowCount;
      ic[i + 1] = static_cast<int>(count) + 1;
      continue;
    }
    // Tested before anything of the row is written, so a row is stored whole or not at all.
    if (count + rowCount > nzmax) return i + 1;
    std::sort(columns.begin(), columns.end());
    for (int col : columns) {
      jc[count] = col + 1;
      c[count] = sum[col];
      ++count;
    }
  }
  return 0;
}

}  // namespace

int mkl_dcsrcoo(int m, int n, int nnz, const double* acoo, const int* rowind, const int* colind,
                double* acsr, int* ja, int* ia) {
  if (nnz < 0) nnz = 0;
  for (int t = 0; t < nnz; ++t) {
    // A separate pass over the indices, so that a bad one is found before any output is touched.
    if (rowind[t] < 1 || rowind[t] > m || colind[t] < 1 || colind[t] > n) return 1;
  }
  // row starts from the row counts
  for (int i = 0; i <= m; ++i) ia[i] = 0;
  for (int t = 0; t < nnz; ++t) ++ia[rowind[t]];
  ia[0] = 1;
  for (int i = 0; i < m; ++i) ia[i + 1] += ia[i];
  // (column, triplet) pairs bucketed by row, then sorted within each row; ties of a column keep
  // the input order through the triplet index, without the buffer of a stable sort
  std::vector<std::pair<int, int>> entries(nnz);
  std::vector<int> next(ia, ia + m);
  // Triplets (1,2), (1,1), (1,2) give the pairs {2,0}, {1,1}, {2,2}, which sort to {1,1}, {2,0},
  // {2,2}: columns 1, 2, 2 with the two duplicates in input order.
  for (int t = 0; t < nnz; ++t) entries[next[rowind[t] - 1]++ - 1] = {colind[t], t};
  for (int i = 0; i < m; ++i)
    std::sort(entries.begin() + (ia[i] - 1), entries.begin() + (ia[i + 1] - 1));
  for (int p = 0; p < nnz; ++p) {
    ja[p] = entries[p].first;
    acsr[p] = acoo[entries[p].second];
  }
  return 0;
}

int mkl_ddnscsr(int m, int n, const double* adns, int lda, double* acsr, int* ja, int* ia,
                int nzmax) {
  int count = 0;
  int info = 0;
  ia[0] = 1;
  for (int i = 0; i < m; ++i) {
    if (info == 0) {
      int rowCount = 0;
      for (int j = 0; j < n; ++j) {
        if (adns[i + static_cast<std::size_t>(j) * lda] != 0.0) ++rowCount;
      }
      // Counting the row first avoids storing part of it. With 2, 2 and 1 non-zeros and nzmax 3,
      // row 2 fails and ia becomes 1, 3, 3, 3.
      if (count + rowCount > nzmax) {
        info = i + 1;
      } else {
        for (int j = 0; j < n; ++j) {
          const double x = adns[i + static_cast<std::size_t>(j) * lda];
          if (x == 0.0) continue;
          ja[count] = j + 1;
          acsr[count] = x;
          ++count;
        }
      }
    }
    // Written after a failure too, so that ia stays a valid set of row starts.
    ia[i + 1] = count + 1;
  }
  return info;
}

void mkl_dcsrgemv(char transa, int m, const double* a, const int* ia, const int* ja,
                  const double* x, double* y) {
  // ia and ia + 1 serve as the row begins and ends.
  mkl_dcsrmv(transa, m, m, 1.0, a, ja, ia, ia + 1, x, 0.0, y);
}

void mkl_dcsrmv(char transa, int m, int k, double alpha, const double* val, const int* indx,
                const int* pntrb, const int* pntre, const double* x, double beta, double* y) {
  // y is written while x is still being read for later rows, so the two must not share storage.
  if (!isTransposed(transa)) {
    // y_i = alpha sum_p a_p x_(col p) + beta y_i
    for (int i = 0; i < m; ++i) {
      double sum = 0.0;
      for (int p = pntrb[i] - 1; p < pntre[i] - 1; ++p) sum += val[p] * x[indx[p] - 1];
      y[i] = beta == 0.0 ? alpha * sum : alpha * sum + beta * y[i];
    }
    return;
  }
  // y = beta y, then y_(col p) += alpha a_p x_i
  for (int j = 0; j < k; ++j) y[j] = beta == 0.0 ? 0.0 : beta * y[j];
  // Scatters row i of A into y, which is why y has to be scaled completely beforehand.
  for (int i = 0; i < m; ++i) {
    const double xi = alpha * x[i];
    for (int p = pntrb[i] - 1; p < pntre[i] - 1; ++p) y[indx[p] - 1] += val[p] * xi;
  }
}

void mkl_dcsrmm(char transa, int m, int n, int k, double alpha, const double* val, const int* indx,
                const int* pntrb, const int* pntre, const double* b, int ldb, double beta,
                double* c, int ldc) {
  for (int col = 0; col < n; ++col) {
    const double* bc = b + static_cast<std::size_t>(col) * ldb;
    double* cc = c + static_cast<std::size_t>(col) * ldc;
    mkl_dcsrmv(transa, m, k, alpha, val, indx, pntrb, pntre, bc, beta, cc);
  }
}

int mkl_dcsrmultcsr(char trans, int request, int m, int n, int k, const double* a, const int* ja,
                    const int* ia, const double* b, const int* jb, const int* ib, double* c,
                    int* jc, int* ic, int nzmax) {
  if (request != 1 && request != 2) return -1;
  if (!isTransposed(trans))
    return multiplyRows(request, m, k, a, ja, ia, b, jb, ib, c, jc, ic, nzmax);
  // The transpose is rebuilt in each of the two calls, as nothing is kept between them.
  std::vector<double> at;
  std::vector<int> jat;
  std::vector<int> iat;
  transposeCsr(m, n, a, ja, ia, at, jat, iat);
  return multiplyRows(request, n, k, at.data(), jat.data(), iat.data(), b, jb, ib, c, jc, ic,
                      nzmax);
}

}  // namespace mathshim
