#include "MBM_UndefinedDenseLinearSystemSVD.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "MBM_DenseStandAloneVector.h"

namespace {

MBM_DenseStandAloneVector vectorOf(const std::vector<double>& values) {
  MBM_DenseStandAloneVector v(static_cast<unsigned>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v.data[i] = values[i];
  return v;
}

// x of the n x n system given column by column, or an empty vector when solve fails
std::vector<double> solveWith(const std::vector<double>& columnMajor,
                              const std::vector<double>& rhs) {
  const unsigned n = static_cast<unsigned>(rhs.size());
  MBM_UndefinedDenseLinearSystemSVD system(n);
  system.setMatrix(static_cast<int>(n), n, columnMajor.data());
  MBM_DenseStandAloneVector b = vectorOf(rhs);
  MBM_DenseStandAloneVector x(n, 0.0);
  if (!system.solve(&b, &x)) return {};
  EXPECT_EQ(std::vector<double>(b.data, b.data + n), rhs) << "b changed";
  return std::vector<double>(x.data, x.data + n);
}

TEST(MBM_UndefinedDenseLinearSystemSVD, MinimumNormSolutionsAgainstClosedForms) {
  const struct {
    const char* name;
    std::vector<double> columnMajor;
    std::vector<double> rhs;
    std::vector<double> expected;
  } cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3, -1, 2}, {3, -1, 2}},
      // rows (2 1 0), (0 3 1), (1 0 4) times (1, -2, 3)
      {"unsymmetric", {2, 0, 1, 1, 3, 0, 0, 1, 4}, {0, -3, 13}, {1, -2, 3}},
      {"diag(1, 0)", {1, 0, 0, 0}, {2, 5}, {2, 0}},
      // tau = 2 * 1 * 2^-52 > 1e-17: the second component is cut
      {"diag(1, 1e-17)", {1, 0, 0, 1e-17}, {2, 5}, {2, 0}},
      // A = (1, 3)^T (1, 2): x = v (u . b) / sigma = (1, 2) (b0 + 3 b1) / 50
      {"rank one, b in the range", {1, 3, 2, 6}, {1, 3}, {0.2, 0.4}},
      {"rank one, least squares", {1, 3, 2, 6}, {1, 0}, {0.02, 0.04}},
      {"zero matrix", {0, 0, 0, 0}, {1, 2}, {0, 0}},
  };
  for (const auto& c : cases) {
    const std::vector<double> x = solveWith(c.columnMajor, c.rhs);
    ASSERT_EQ(x.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.expected[i], 1e-14) << c.name;
  }
}

TEST(MBM_UndefinedDenseLinearSystemSVD, RefusalsAndFreshDecompositions) {
  MBM_UndefinedDenseLinearSystemSVD system(3);
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::vector<double> other = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  MBM_DenseStandAloneVector b = vectorOf({0, -3, 13});

  // a solution vector of another length: nothing computed
  MBM_DenseStandAloneVector tooLong(4, 9.0);
  system.setMatrix(3, 3, identity.data());
  EXPECT_FALSE(system.solve(&b, &tooLong));
  EXPECT_EQ(tooLong.data[0], 9.0);

  // the wrong shape is ignored: the identity stays
  system.setMatrix(3, 2, other.data());
  system.setMatrix(2, 3, other.data());
  MBM_DenseStandAloneVector x(3, 0.0);
  ASSERT_TRUE(system.solve(&b, &x));
  EXPECT_NEAR(x.data[2], 13.0, 1e-14);

  // every solve decomposes the matrix it is given
  system.setMatrix(3, 3, other.data());
  ASSERT_TRUE(system.solve(&b, &x));
  EXPECT_NEAR(x.data[0], 1.0, 1e-14);
  EXPECT_NEAR(x.data[1], -2.0, 1e-14);
  EXPECT_NEAR(x.data[2], 3.0, 1e-14);

  // non-finite numbers are not decomposed
  std::vector<double> withNan = identity;
  withNan[4] = std::numeric_limits<double>::quiet_NaN();
  system.setMatrix(3, 3, withNan.data());
  EXPECT_FALSE(system.solve(&b, &x));
  system.setMatrix(3, 3, identity.data());
  b.data[1] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(system.solve(&b, &x));
}

}  // namespace
