/*
 * Checks the rank and the list of dependent rows that findDependentRows reports for matrices whose
 * dependencies are known by construction. The local Csr builds the one-based arrays row by row and
 * passes them on with a common tolerance. A small table covers typical dependencies, a large
 * banded matrix checks that only the rows involved are named, and raw arrays test empty, unsorted
 * and inconsistent input.
 */
#include "SparseRank.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using sparserank::findDependentRows;
using sparserank::RowDependence;

// Applies to rows already scaled to unit length, so it is a relative measure and does not depend
// on the size of a row's values.
const double kTolerance = 1e-9;

// One-based CSR3 arrays of a matrix given row by row; zeros are not stored.
struct Csr {
  int rows = 0;
  int cols = 0;
  std::vector<double> a;
  std::vector<int> ja;
  // Starts with the first row's start, so the arrays are valid even before a row is added.
  std::vector<int> ia{1};

  Csr(int cols, const std::vector<std::vector<double>>& dense) : cols(cols) {
    for (const auto& row : dense) addRow(row);
  }
  void addRow(const std::vector<double>& row) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (row[j] == 0.0) continue;
      a.push_back(row[j]);
      ja.push_back(static_cast<int>(j) + 1);
    }
    ia.push_back(static_cast<int>(a.size()) + 1);
    ++rows;
  }
  RowDependence dependence() const {
    return findDependentRows(rows, cols, ia.data(), ja.data(), a.data(), kTolerance);
  }
};

TEST(SparseRank, RankAndDependentRowsOfSmallMatrices) {
  struct Case {
    const char* what;
    int cols;
    std::vector<std::vector<double>> rows;
    int rank;
    std::vector<int> dependent;
  };
  // Row numbers are zero-based, and every row taking part is expected, not just the surplus one.
  // With more rows than columns, (2, 3) is 2.5 (1, 1) - 0.5 (1, -1), so all three are listed. The
  // close rows differ by about 1e-6, well above the tolerance, and remain independent.
  const Case cases[] = {
      {"independent rows", 3, {{1, 0, 0}, {0, 2, 0}, {1, 1, 1}}, 3, {}},
      {"a repeated row", 3, {{1, 2, 0}, {0, 0, 1}, {1, 2, 0}}, 2, {0, 2}},
      {"a row repeated at another scale",
       3,
       {{1e-4, 2e-4, 0}, {0, 0, 1}, {1e4, 2e4, 0}},
       2,
       {0, 2}},
      {"a zero row", 2, {{1, 0}, {0, 0}, {0, 1}}, 2, {1}},
      {"a sum of two rows beside an independent one",
       4,
       {{0, 0, 0, 5}, {1, 2, 0, 0}, {0, 1, 3, 0}, {1, 3, 3, 0}},
       3,
       {1, 2, 3}},
      {"more rows than columns", 2, {{1, 1}, {1, -1}, {2, 3}}, 2, {0, 1, 2}},
      {"rows close to each other but independent", 2, {{1, 0}, {1, 1e-6}}, 2, {}},
      {"two separate dependencies",
       4,
       {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}, {0, 2, 2, 0}},
       3,
       {0, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RowDependence d = Csr(c.cols, c.rows).dependence();
    ASSERT_TRUE(d.computed);
    EXPECT_EQ(d.rank, c.rank);
    EXPECT_EQ(d.dependentRows, c.dependent);
  }
}

TEST(SparseRank, OneRepeatedRowAmongThousandsOfBandedRows) {
  // rows i: x_i - x_{i+1}, plus a last row equal to the sum of rows 1000 .. 1002
  const int n = 3000;
  Csr csr(n + 1, {});
  for (int i = 0; i < n; ++i) {
    std::vector<double> row(n + 1, 0.0);
    row[i] = 1.0;
    row[i + 1] = -1.0;
    csr.addRow(row);
  }
  std::vector<double> last(n + 1, 0.0);
  // The inner terms cancel in the sum, leaving x_1000 - x_1003.
  last[1000] = 1.0;
  last[1003] = -1.0;
  csr.addRow(last);
  const RowDependence d = csr.dependence();
  ASSERT_TRUE(d.computed);
  // The banded rows alone are independent, so the extra row adds nothing to the rank.
  EXPECT_EQ(d.rank, n);
  EXPECT_EQ(d.dependentRows, (std::vector<int>{1000, 1001, 1002, n}));
}

TEST(SparseRank, InputEdges) {
  // no rows
  const int start[] = {1};
  // With no entries, null columns and values are accepted, but the single row start is still
  // needed.
  RowDependence d = findDependentRows(0, 3, start, nullptr, nullptr, kTolerance);
  EXPECT_TRUE(d.computed);
  EXPECT_EQ(d.rank, 0);
  EXPECT_TRUE(d.dependentRows.empty());

  // columns out of order within a row read the same as in order
  const int ia[] = {1, 3, 5};
  const int ja[] = {2, 1, 1, 2};
  const double a[] = {4.0, 2.0, 1.0, 2.0};
  // The first row reads as (2, 4), twice the second row (1, 2), so the rank is 1 only if the
  // columns are honoured.
  d = findDependentRows(2, 2, ia, ja, a, kTolerance);
  ASSERT_TRUE(d.computed);
  EXPECT_EQ(d.rank, 1);
  EXPECT_EQ(d.dependentRows, (std::vector<int>{0, 1}));

  // inconsistent arrays are refused
  const int zeroBased[] = {0, 2, 4};
  const int outside[] = {3, 1, 1, 2};
  const double notFinite[] = {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0};
  // Each call spoils one argument: starts from 0, a column 3 in a matrix of two columns, a NaN
  // value, and null row starts.
  EXPECT_FALSE(findDependentRows(2, 2, zeroBased, ja, a, kTolerance).computed);
  EXPECT_FALSE(findDependentRows(2, 2, ia, outside, a, kTolerance).computed);
  EXPECT_FALSE(findDependentRows(2, 2, ia, ja, notFinite, kTolerance).computed);
  EXPECT_FALSE(findDependentRows(2, 2, nullptr, ja, a, kTolerance).computed);
}

}  // namespace
