#pragma once

#include <vector>

// Linear dependence among the rows of a sparse matrix, by a rank-revealing sparse QR
// factorisation (SuiteSparseQR) of its transpose. The factorisation library's headers reach
// only SparseRank.cpp.
namespace sparserank {

struct RowDependence {
  /// false when the factorisation could not be made (out of memory, bad arrays); the other
  /// members are then empty
  bool computed = false;
  /// numerical rank: the number of independent rows
  int rank = 0;
  /// ascending zero-based rows that take part in a vanishing combination of rows (each with a
  /// weight above the tolerance), empty when the rows are independent
  std::vector<int> dependentRows;
};

/// Rank and dependent rows of A (rows x cols, one-based CSR3 arrays: row starts rowStart[0..rows],
/// columns columnIndex and values of the rowStart[rows] - 1 entries). Each row is scaled to unit
/// length first; a row whose remaining length during the factorisation falls to tolerance or
/// below counts as a combination of the others, and a zero row is dependent on its own.
/// Prints nothing and never throws.
RowDependence findDependentRows(int rows, int cols, const int* rowStart, const int* columnIndex,
                                const double* values, double tolerance);

}  // namespace sparserank
