#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FL_Step.h"
#include "FL_XYCubicAkimaSpline.h"
#include "TV_FiniteDifference.h"

namespace {

const char* const kMinimumPointsText =
    "ERROR in function FL_XYCubicAkimaSpline::setNewXAndYData. Minimum number of data points is 3!";

FL_XYCubicAkimaSpline makeSpline(const std::vector<double>& x, const std::vector<double>& y) {
  FL_XYCubicAkimaSpline spline;
  spline.setNewXAndYData(x.size(), x.data(), y.data());
  return spline;
}

// Checks f' and f'' of a function against central differences of f and f' at the arguments.
void expectDerivativesMatchDifferences(FL_1DFunction& f, const std::vector<double>& xs) {
  for (double x : xs) {
    EXPECT_TRUE(tvtest::checkDerivative([&](double s) { return f.getValue(s); }, x,
                                        f.getFirstDerivative(x), 1e-6, 1e-8));
    EXPECT_TRUE(tvtest::checkDerivative([&](double s) { return f.getFirstDerivative(s); }, x,
                                        f.getSecondDerivative(x), 1e-6, 1e-8));
  }
}

TEST(FL_XYCubicAkimaSpline, pointsOnALineGiveTheLineEverywhere) {
  FL_XYCubicAkimaSpline spline = makeSpline({0.0, 1.0, 2.5, 4.0}, {1.0, 3.0, 6.0, 9.0});
  EXPECT_EQ(spline.errorText, "");
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(spline.b[k], 2.0);
    EXPECT_EQ(spline.c[k], 0.0);
    EXPECT_EQ(spline.d[k], 0.0);
  }
  for (double x : {-3.0, 0.0, 0.7, 2.5, 3.9, 4.0, 12.0}) {
    EXPECT_DOUBLE_EQ(spline.getValue(x), 1.0 + 2.0 * x) << "x = " << x;
    EXPECT_DOUBLE_EQ(spline.getFirstDerivative(x), 2.0);
    EXPECT_EQ(spline.getSecondDerivative(x), 0.0);
  }
}

// Slopes m = 1, 2, 0, -1, 2 exercise the equal-neighbour cases and the weighted mean:
// b = 1, 1, 1, -0.4, 2, 2; on [2, 3]: c = -1.6, d = 0.6; on [3, 4]: c = -4.2.
TEST(FL_XYCubicAkimaSpline, matchesHandComputedCoefficientsAndValues) {
  FL_XYCubicAkimaSpline spline =
      makeSpline({0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {0.0, 1.0, 3.0, 3.0, 2.0, 4.0});
  const double b[] = {1.0, 1.0, 1.0, -0.4, 2.0, 2.0};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(spline.b[k], b[k], 1e-15) << "k = " << k;
  EXPECT_NEAR(spline.c[2], -1.6, 1e-15);
  EXPECT_NEAR(spline.d[2], 0.6, 1e-15);
  EXPECT_EQ(spline.c[5], 0.0);
  EXPECT_EQ(spline.d[5], 0.0);

  EXPECT_NEAR(spline.getValue(2.5), 3.175, 1e-15);
  EXPECT_NEAR(spline.getFirstDerivative(2.5), -0.15, 1e-15);
  EXPECT_NEAR(spline.getSecondDerivative(2.5), -1.4, 1e-15);

  // at a point: its value, and the curvature of the interval to the right
  EXPECT_EQ(spline.getValue(3.0), 3.0);
  EXPECT_NEAR(spline.getFirstDerivative(3.0), -0.4, 1e-15);
  EXPECT_NEAR(spline.getSecondDerivative(3.0), -8.4, 1e-14);

  // beyond the last point the line of slope b(5); then back inside from there
  EXPECT_DOUBLE_EQ(spline.getValue(7.0), 8.0);
  EXPECT_DOUBLE_EQ(spline.getFirstDerivative(7.0), 2.0);
  EXPECT_EQ(spline.getSecondDerivative(7.0), 0.0);
  EXPECT_EQ(spline.getValue(5.0), 4.0);
  EXPECT_NEAR(spline.getValue(2.5), 3.175, 1e-15);
  EXPECT_EQ(spline.cachedInterval, 2u);
}

TEST(FL_XYCubicAkimaSpline, equalSlopePairsAverage) {
  // m = 1, 1, 3, 3: b(2) = (1 + 3) / 2
  FL_XYCubicAkimaSpline spline = makeSpline({0, 1, 2, 3, 4}, {0, 1, 2, 5, 8});
  const double b[] = {1.0, 1.0, 2.0, 3.0, 3.0};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(spline.b[k], b[k]) << "k = " << k;
}

TEST(FL_XYCubicAkimaSpline, derivativesMatchFiniteDifferences) {
  FL_XYCubicAkimaSpline spline =
      makeSpline({-1.0, 0.2, 0.5, 1.7, 2.0, 3.5, 5.0}, {0.3, -1.0, 0.8, 2.0, 1.1, 1.5, -2.0});
  // between points, below the first one and beyond the last one
  expectDerivativesMatchDifferences(spline, {-2.5, -0.4, 0.3, 1.1, 1.9, 2.9, 4.2, 6.0});
  // the spline and its slope are continuous at the inner points
  for (std::size_t k = 1; k + 1 < spline.xValues.size(); ++k) {
    const double x = spline.xValues[k];
    const double below = std::nextafter(x, -1e9);
    EXPECT_NEAR(spline.getValue(below), spline.getValue(x), 1e-12);
    EXPECT_NEAR(spline.getFirstDerivative(below), spline.getFirstDerivative(x), 1e-12);
  }
}

TEST(FL_XYCubicAkimaSpline, fewerThanThreePointsAreRefusedAndOldPointsKept) {
  FL_XYCubicAkimaSpline empty;
  const double x2[] = {0.0, 1.0}, y2[] = {5.0, 6.0};
  empty.setNewXAndYData(2, x2, y2);
  EXPECT_EQ(empty.errorText, kMinimumPointsText);
  EXPECT_EQ(empty.pointCount, 0u);
  EXPECT_EQ(empty.getValue(0.5), 0.0);
  EXPECT_EQ(empty.getFirstDerivative(0.5), 0.0);
  EXPECT_EQ(empty.getSecondDerivative(0.5), 0.0);

  FL_XYCubicAkimaSpline spline = makeSpline({0, 1, 2}, {0, 2, 4});
  spline.setNewXAndYData(0, nullptr, nullptr);
  EXPECT_EQ(spline.errorText, kMinimumPointsText);
  EXPECT_EQ(spline.pointCount, 3u);
  EXPECT_DOUBLE_EQ(spline.getValue(1.5), 3.0);
}

// The table form fills the points itself and asks for the coefficients.
TEST(FL_XYCubicAkimaSpline, directlyFilledPointsNeedTwo) {
  FL_XYCubicAkimaSpline line;
  line.xValues = {1.0, 3.0};
  line.yValues = {2.0, 6.0};
  line.pointCount = 2;
  line.computeCoefficients();
  EXPECT_EQ(line.errorText, "");
  for (double x : {0.0, 2.0, 5.0}) {
    EXPECT_DOUBLE_EQ(line.getValue(x), 2.0 * x);
    EXPECT_DOUBLE_EQ(line.getFirstDerivative(x), 2.0);
    EXPECT_EQ(line.getSecondDerivative(x), 0.0);
  }

  FL_XYCubicAkimaSpline single;
  single.xValues = {1.0};
  single.yValues = {2.0};
  single.pointCount = 1;
  single.computeCoefficients();
  EXPECT_EQ(single.errorText,
            "ERROR in function FL_XYCubicAkimaSpline::computeCoefficients. Minimum number of "
            "data points is 2!");
  EXPECT_EQ(single.getValue(1.0), 0.0);

  // a count beyond the stored points reads nothing outside them
  FL_XYCubicAkimaSpline overCounted;
  overCounted.xValues = {0.0, 1.0, 2.0};
  overCounted.yValues = {0.0, 1.0};
  overCounted.pointCount = 5;
  overCounted.computeCoefficients();
  EXPECT_EQ(overCounted.getValue(1.5), 0.0);
}

TEST(FL_XYCubicAkimaSpline, unorderedOrNaNPointsStillEndTheSearch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> xs = {
      {0.0, nan, 2.0, 3.0}, {0.0, 2.0, 1.0, 3.0}, {0.0, 1.0, 1.0, 3.0}};
  for (const std::vector<double>& x : xs) {
    FL_XYCubicAkimaSpline spline = makeSpline(x, {0.0, 1.0, 2.0, 3.0});
    for (double arg : {2.5, -1.0, 5.0, nan, 1.0, 0.5}) {
      spline.getValue(arg);
      EXPECT_LT(spline.cachedInterval, 4u);
    }
  }
}

TEST(FL_Step, hardStepSwitchesAtBegin) {
  for (const char* mode : {"hard", "", "Cosine", "POLYNOMIAL", "cos"}) {
    FL_Step step(1.0, 2.0, 3.0, 5.0, mode);
    EXPECT_FALSE(step.smooth) << mode;
    EXPECT_EQ(step.getValue(0.999), 2.0);
    EXPECT_EQ(step.getValue(1.0), 5.0);
    EXPECT_EQ(step.getValue(2.0), 5.0);
    EXPECT_EQ(step.getFirstDerivative(1.0), 0.0);
    EXPECT_EQ(step.getSecondDerivative(2.0), 0.0);
  }
}

TEST(FL_Step, polynomialStepValuesAndEnds) {
  // x0 = 1, y0 = 1, x1 = 3, y1 = 3; at t = 0.25 the polynomial is 0.04892730712890625
  FL_Step step(1.0, 1.0, 3.0, 3.0, "polynomial");
  EXPECT_TRUE(step.smooth);
  EXPECT_EQ(step.getValue(1.0), 1.0);
  EXPECT_DOUBLE_EQ(step.getValue(1.5), 1.0 + 2.0 * 0.04892730712890625);
  EXPECT_DOUBLE_EQ(step.getValue(2.5), 3.0 - 2.0 * 0.04892730712890625);
  EXPECT_DOUBLE_EQ(step.getValue(2.0), 2.0);
  EXPECT_EQ(step.getValue(3.0), 3.0);
  EXPECT_EQ(step.getValue(0.0), 1.0);
  EXPECT_EQ(step.getValue(9.0), 3.0);
  // 630 t^4 (1 - t)^4 dy / L at the middle: 630 / 16 / 16 * 2 / 2
  EXPECT_DOUBLE_EQ(step.getFirstDerivative(2.0), 630.0 / 256.0);
  for (double x : {1.0, 3.0, 0.5, 3.5}) {
    EXPECT_EQ(step.getFirstDerivative(x), 0.0) << "x = " << x;
    EXPECT_EQ(step.getSecondDerivative(x), 0.0) << "x = " << x;
  }
  expectDerivativesMatchDifferences(step, {1.1, 1.5, 2.0, 2.3, 2.9});
}

TEST(FL_Step, cosineStepValuesAndEnds) {
  const double pi = 3.141592653589793;
  // x0 = -1, y0 = 4, x1 = 1, y1 = 2: dy = -2, L = 2
  FL_Step step(-1.0, 4.0, 1.0, 2.0, "cosine");
  EXPECT_TRUE(step.smooth);
  EXPECT_DOUBLE_EQ(step.getValue(0.0), 3.0);
  EXPECT_DOUBLE_EQ(step.getValue(-0.5), 4.0 - (1.0 - std::sqrt(0.5)));
  EXPECT_EQ(step.getValue(1.0), 2.0);
  EXPECT_DOUBLE_EQ(step.getFirstDerivative(0.0), -2.0 * pi / 4.0);
  EXPECT_NEAR(step.getFirstDerivative(-1.0), 0.0, 1e-15);
  EXPECT_NEAR(step.getFirstDerivative(1.0), 0.0, 1e-15);
  // dy pi^2 / (2 L^2) at x0, the opposite at x1, 0 outside
  EXPECT_DOUBLE_EQ(step.getSecondDerivative(-1.0), -2.0 * pi * pi / 8.0);
  EXPECT_DOUBLE_EQ(step.getSecondDerivative(1.0), 2.0 * pi * pi / 8.0);
  EXPECT_EQ(step.getSecondDerivative(-1.001), 0.0);
  EXPECT_EQ(step.getSecondDerivative(1.001), 0.0);
  expectDerivativesMatchDifferences(step, {-0.9, -0.5, 0.0, 0.4, 0.95});
}

TEST(FL_Step, smoothStepWithoutExtentActsAsHardStep) {
  for (const char* mode : {"polynomial", "cosine"}) {
    for (double end : {2.0, 1.0}) {
      FL_Step step(2.0, 0.0, end, 1.0, mode);
      EXPECT_EQ(step.getValue(1.5), 0.0);
      EXPECT_EQ(step.getValue(2.0), 1.0);
      EXPECT_EQ(step.getValue(3.0), 1.0);
      for (double x : {1.0, 1.5, 2.0, 3.0}) {
        EXPECT_EQ(step.getFirstDerivative(x), 0.0) << mode << " x = " << x;
        EXPECT_EQ(step.getSecondDerivative(x), 0.0) << mode << " x = " << x;
      }
    }
  }
}

TEST(FL_FunctionObject, classNames) {
  FL_XYSpline plain;
  FL_XYCubicAkimaSpline akima;
  FL_Step step(0, 0, 1, 1, "hard");
  FL_FunctionObject object;
  EXPECT_EQ(object.getClassName(), "FL_FunctionObject");
  EXPECT_EQ(plain.getClassName(), "FL_XYSpline");
  EXPECT_EQ(akima.getClassName(), "FL_XYCubicAkimaSpline");
  EXPECT_EQ(step.getClassName(), "FL_Step");
  EXPECT_EQ(step.pi, 3.141592653589793);
  const double x[] = {0, 1}, y[] = {2, 3};
  plain.setNewXAndYData(2, x, y);
  EXPECT_EQ(plain.pointCount, 2u);
  EXPECT_EQ(plain.getValue(0.5), 0.0);
}

}  // namespace
