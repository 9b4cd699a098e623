#include "SparseRank.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include <SuiteSparseQR.hpp>

namespace sparserank {
namespace {

using Long = SuiteSparse_long;

// CHOLMOD's workspace, finished on every path.
struct Common {
  cholmod_common cc;
  Common() {
    cholmod_l_start(&cc);
    // failures are reported by the result; nothing is printed
    cc.print = 0;
  }
  ~Common() { cholmod_l_finish(&cc); }
  Common(const Common&) = delete;
  Common& operator=(const Common&) = delete;
};

// The arrays of A as the compressed columns of A^T (cols x rows), each column scaled to unit
// length; null when the arrays are inconsistent or memory is short.
cholmod_sparse* scaledTranspose(int rows, int cols, const int* rowStart, const int* columnIndex,
                                const double* values, cholmod_common* cc) {
  if (rows < 0 || cols < 0 || rowStart == nullptr || rowStart[0] != 1) return nullptr;
  for (int i = 0; i < rows; ++i)
    if (rowStart[i + 1] < rowStart[i]) return nullptr;
  const Long nnz = rowStart[rows] - 1;
  if (nnz > 0 && (columnIndex == nullptr || values == nullptr)) return nullptr;
  bool sorted = true;
  for (Long p = 0; p < nnz; ++p)
    if (columnIndex[p] < 1 || columnIndex[p] > cols || !std::isfinite(values[p])) return nullptr;

  cholmod_sparse* at =
      cholmod_l_allocate_sparse(cols, rows, std::max<Long>(nnz, 1), 1, 1, 0, CHOLMOD_REAL, cc);
  if (at == nullptr) return nullptr;
  Long* start = static_cast<Long*>(at->p);
  Long* index = static_cast<Long*>(at->i);
  double* x = static_cast<double*>(at->x);
  for (int i = 0; i <= rows; ++i) start[i] = rowStart[i] - 1;
  for (int i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (Long p = start[i]; p < start[i + 1]; ++p) sum += values[p] * values[p];
    const double scale = sum > 0.0 ? 1.0 / std::sqrt(sum) : 1.0;
    for (Long p = start[i]; p < start[i + 1]; ++p) {
      index[p] = columnIndex[p] - 1;
      x[p] = values[p] * scale;
      if (p > start[i] && index[p] <= index[p - 1]) sorted = false;
    }
  }
  at->sorted = sorted ? 1 : 0;
  if (!sorted && !cholmod_l_sort(at, cc)) {
    cholmod_l_free_sparse(&at, cc);
    return nullptr;
  }
  return at;
}

// Weights w of the columns of A^T with A^T w = 0 and weight 1 on the dead column at position k
// of E, from A^T E = Q R with R(:, 0 .. rank-1) upper triangular: w(E[0 .. rank-1]) = -y with
// R11 y = R(:, k). Positions are written into the work vector y (length rank).
void deadColumnCombination(const cholmod_sparse* r, const Long* e, Long rank, Long k,
                           std::vector<double>& y, std::vector<double>& weights) {
  const Long* rp = static_cast<const Long*>(r->p);
  const Long* ri = static_cast<const Long*>(r->i);
  const double* rx = static_cast<const double*>(r->x);
  std::fill(y.begin(), y.end(), 0.0);
  for (Long p = rp[k]; p < rp[k + 1]; ++p)
    if (ri[p] < rank) y[ri[p]] = rx[p];
  // back substitution, column by column from the last
  for (Long j = rank - 1; j >= 0; --j) {
    if (y[j] == 0.0) continue;
    double diagonal = 0.0;
    for (Long p = rp[j]; p < rp[j + 1]; ++p)
      if (ri[p] == j) diagonal = rx[p];
    y[j] = diagonal != 0.0 ? y[j] / diagonal : 0.0;
    for (Long p = rp[j]; p < rp[j + 1]; ++p)
      if (ri[p] < j) y[ri[p]] -= rx[p] * y[j];
  }
  std::fill(weights.begin(), weights.end(), 0.0);
  for (Long j = 0; j < rank; ++j) weights[e ? e[j] : j] = -y[j];
  weights[e ? e[k] : k] = 1.0;
}

// ||A^T w||_2 for the scaled columns
double combinationNorm(const cholmod_sparse* at, const std::vector<double>& weights) {
  const Long* ap = static_cast<const Long*>(at->p);
  const Long* ai = static_cast<const Long*>(at->i);
  const double* ax = static_cast<const double*>(at->x);
  std::vector<double> sum(at->nrow, 0.0);
  for (std::size_t c = 0; c < weights.size(); ++c) {
    if (weights[c] == 0.0) continue;
    for (Long p = ap[c]; p < ap[c + 1]; ++p) sum[ai[p]] += ax[p] * weights[c];
  }
  double norm = 0.0;
  for (double s : sum) norm += s * s;
  return std::sqrt(norm);
}

// The factorisation's outputs, freed with the workspace that made them.
struct Factors {
  cholmod_common* cc;
  Long columns;
  cholmod_sparse* at = nullptr;
  cholmod_sparse* r = nullptr;
  Long* e = nullptr;
  Factors(cholmod_common* cc, Long columns) : cc(cc), columns(columns) {}
  ~Factors() {
    if (r) cholmod_l_free_sparse(&r, cc);
    if (e) cholmod_l_free(columns, sizeof(Long), e, cc);
    if (at) cholmod_l_free_sparse(&at, cc);
  }
  Factors(const Factors&) = delete;
  Factors& operator=(const Factors&) = delete;
};

}  // namespace

RowDependence findDependentRows(int rows, int cols, const int* rowStart, const int* columnIndex,
                                const double* values, double tolerance) {
  RowDependence out;
  try {
    Common common;
    Factors f(&common.cc, rows);
    f.at = scaledTranspose(rows, cols, rowStart, columnIndex, values, &common.cc);
    if (f.at == nullptr) return out;
    const Long rank =
        SuiteSparseQR<double>(SPQR_ORDERING_DEFAULT, tolerance, 0, f.at, &f.r, &f.e, &common.cc);
    if (rank < 0 || f.r == nullptr) return out;

    std::vector<char> dependent(static_cast<std::size_t>(rows), 0);
    std::vector<double> y(static_cast<std::size_t>(rank), 0.0);
    std::vector<double> weights(static_cast<std::size_t>(rows), 0.0);
    for (Long k = rank; k < rows; ++k) {
      dependent[f.e ? f.e[k] : k] = 1;
      deadColumnCombination(f.r, f.e, rank, k, y, weights);
      double largest = 0.0;
      for (double w : weights) largest = std::max(largest, std::fabs(w));
      // a combination that does not vanish (the factor is not of the expected form) names the
      // dead row alone
      if (!(combinationNorm(f.at, weights) <= std::sqrt(tolerance) * largest)) continue;
      for (int c = 0; c < rows; ++c)
        if (std::fabs(weights[c]) > tolerance * largest) dependent[c] = 1;
    }

    out.computed = true;
    out.rank = static_cast<int>(rank);
    for (int c = 0; c < rows; ++c)
      if (dependent[c]) out.dependentRows.push_back(c);
  } catch (const std::bad_alloc&) {
    out = RowDependence();
  }
  return out;
}

}  // namespace sparserank
