/*
 * Checks an expression evaluator whose symbols are bound to the caller's doubles by address. The
 * tests register symbols, set a text, then evaluate or differentiate, and compare the results with
 * formulas worked out by hand. Registration order gives each symbol its index in the parallel
 * lists. First partials go into an array of the caller, while second partials are read from
 * secondDerivatives as a square matrix per symbol.
 */
#include "FL_FunctionExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TV_FiniteDifference.h"

namespace {

// Compared as whole strings, so a change of a single character in the reported text fails the
// tests.
const char* const qnanText = "ERROR: Evaluation of function expression results in QNAN!";
const char* const infText =
    "ERROR: Evaluation of function expression results in INF! Check for division by zero!";

TEST(FL_FunctionExpression, StartsEmpty) {
  FL_FunctionExpression f;
  EXPECT_EQ(f.getClassName(), "FL_FunctionExpression");
  EXPECT_EQ(f.symbolCount, 0u);
  EXPECT_EQ(f.value, 0.0);
  EXPECT_EQ(f.text, "0.0");
  EXPECT_TRUE(f.errorText.empty());
  EXPECT_TRUE(f.symbolNames.empty());
  EXPECT_NE(f.firstEvaluator, nullptr);
  EXPECT_NE(f.secondEvaluator, nullptr);
}

TEST(FL_FunctionExpression, RegistrationSizesEveryList) {
  FL_FunctionExpression f;
  double t = 1.0, v[3] = {1.0, 2.0, 3.0};
  f.addVariableSymbol("time", &t);
  f.addVectorSymbol("v", v, 3);
  ASSERT_EQ(f.symbolCount, 2u);
  EXPECT_EQ(f.symbolNames, (std::vector<std::string>{"time", "v"}));
  EXPECT_EQ(f.symbolSizes, (std::vector<std::uint32_t>{1, 3}));
  // Compares addresses: the expression refers to the caller's array itself. The copies checked
  // next are separate storage and start at zero, not at 1, 2, 3.
  EXPECT_EQ(f.liveValues[1], v);
  EXPECT_EQ(f.copyValues[1], std::vector<double>(3, 0.0));
  EXPECT_EQ(f.basePoints[1], std::vector<double>(3, 0.0));
  // Three components need a 3 x 3 matrix, hence nine entries.
  EXPECT_EQ(f.secondDerivatives[1], std::vector<double>(9, 0.0));
  EXPECT_EQ(f.gradientPlus[1].size(), 3u);
  EXPECT_EQ(f.gradientMinus[0].size(), 1u);
}

TEST(FL_FunctionExpression, EvaluatesLiveValues) {
  FL_FunctionExpression f;
  double x = 2.0, v[2] = {3.0, 4.0};
  f.addVariableSymbol("x", &x);
  f.addVectorSymbol("v", v, 2);
  EXPECT_DOUBLE_EQ(f.setAndEvaluate("x*v[0] + v[1]"), 10.0);
  EXPECT_EQ(f.text, "x*v[0] + v[1]");
  x = -1.0;
  v[1] = 0.5;
  // The text is not set again; the changed variables alone give -1 * 3 + 0.5 = -2.5.
  EXPECT_DOUBLE_EQ(f.evaluate(), -2.5);
  EXPECT_DOUBLE_EQ(f.value, -2.5);
  EXPECT_TRUE(f.errorText.empty());
}

TEST(FL_FunctionExpression, NaNAndInfinityTexts) {
  struct Case {
    const char* text;
    std::string errorText;  // "earlier": the earlier text stays
  };
  // With x = 0 these give +inf, -inf, 0/0 and sqrt(-1), both infinities sharing one text. The last
  // case evaluates to a finite 1 and must leave the error text alone.
  const Case cases[] = {
      {"1/x", infText},          {"-1/x", infText},    {"x/x", qnanText},
      {"sqrt(x - 1)", qnanText}, {"x + 1", "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FL_FunctionExpression f;
    double x = 0.0;
    f.addVariableSymbol("x", &x);
    // A text set beforehand shows that a failure replaces it instead of appending to it.
    f.errorText = "earlier";
    const double value = f.setAndEvaluate(c.text);
    EXPECT_EQ(f.errorText, c.errorText);
    EXPECT_EQ(std::isnan(value), c.errorText == qnanText);
    EXPECT_EQ(std::isinf(value), c.errorText == infText);
    // NaN is unequal to itself, so it needs a branch of its own.
    EXPECT_TRUE(std::isnan(value) ? std::isnan(f.value) : f.value == value);
  }

  // evaluate reports nothing
  FL_FunctionExpression f;
  double x = 1.0;
  f.addVariableSymbol("x", &x);
  // Set while x = 1, so nothing is reported here; the division by zero arises only in the
  // evaluate() that follows.
  f.setAndEvaluate("1/x");
  x = 0.0;
  EXPECT_EQ(f.evaluate(), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(f.errorText.empty());
}

TEST(FL_FunctionExpression, InvalidTextGivesZeroWithoutText) {
  FL_FunctionExpression f;
  double x = 1.0;
  f.addVariableSymbol("x", &x);
  EXPECT_EQ(f.setAndEvaluate("x + unknown"), 0.0);
  EXPECT_EQ(f.value, 0.0);
  EXPECT_TRUE(f.errorText.empty());
  // The rejected text returned a plain 0 above; it is the later evaluate() that yields NaN.
  EXPECT_TRUE(std::isnan(f.evaluate()));
}

// F = x^2 v0 + sin(v1) exp(x) + v2 / x
struct Formula {
  // Registration order matters to the tests below: x has index 0 and v has index 1.
  Formula() {
    f.addVariableSymbol("x", &x);
    f.addVectorSymbol("v", v, 3);
    f.setAndEvaluate("x^2*v[0] + sin(v[1])*exp(x) + v[2]/x");
  }
  double x = 0.7;
  double v[3] = {1.5, -0.4, 2.0};
  FL_FunctionExpression f;
};

TEST(FL_FunctionExpression, FirstPartialsMatchClosedForm) {
  Formula m;
  const double x = m.x, v0 = m.v[0], v1 = m.v[1], v2 = m.v[2];
  // dF/dx = 2 x v0 + sin(v1) exp(x) - v2 / x^2
  const double dx = 2 * x * v0 + std::sin(v1) * std::exp(x) - v2 / (x * x);
  // dF/dv = (x^2, cos(v1) exp(x), 1/x)
  const std::vector<double> dv = {x * x, std::cos(v1) * std::exp(x), 1.0 / x};

  std::vector<double> outX(1), outV(3);
  m.f.computePartialDerivatives("x", outX.data());
  m.f.computePartialDerivatives("v", outV.data());
  EXPECT_TRUE(tvtest::compareJacobian(&dx, outX, 1, 1, 1e-9, 1e-10));
  EXPECT_TRUE(tvtest::compareJacobian(dv, outV, 1, 3, 1e-9, 1e-10));

  // the caller's values are untouched
  EXPECT_EQ(m.x, x);
  // Exact equality on purpose: adding a step to the caller's value and subtracting it again could
  // leave a rounding error behind.
  EXPECT_EQ(m.v[1], v1);
}

TEST(FL_FunctionExpression, PartialsAtAPointSeeOtherSymbolsLive) {
  Formula m;
  // dF/dv at x = 1.1 leaves 1.1 in the copy of x
  const double point = 1.1;
  double dx = 0.0;
  std::vector<double> outV(3);
  m.f.computePartialDerivativesAt(0, &point, &dx);
  // The live x is 0.7, so the last entry must be 1/0.7 = 1.4286; a leftover 1.1 in the copy would
  // give 0.9091.
  m.f.computePartialDerivatives("v", outV.data());
  // dF/dv2 = 1/x at the live x
  EXPECT_NEAR(outV[2], 1.0 / m.x, 1e-9);

  // dF/dx at point x = 1.1
  const double expected =
      2 * point * m.v[0] + std::sin(m.v[1]) * std::exp(point) - m.v[2] / (point * point);
  EXPECT_NEAR(dx, expected, 1e-9);
}

TEST(FL_FunctionExpression, UnknownNamesChangeNothing) {
  Formula m;
  double out[3] = {-7.0, -7.0, -7.0};
  // Names are case-sensitive, so "V" is unknown, and index 2 in the next call is the first one
  // past the two symbols. The -7 would reveal a write to the output.
  m.f.computePartialDerivatives("V", out);
  m.f.computePartialDerivativesAt(2, &m.x, out);
  EXPECT_EQ(out[0], -7.0);
  m.f.computeSecondPartialDerivatives("w");
  EXPECT_EQ(m.f.secondDerivatives[1], std::vector<double>(9, 0.0));
}

TEST(FL_FunctionExpression, SecondPartialsMatchClosedForm) {
  Formula m;
  const double x = m.x, v0 = m.v[0], v1 = m.v[1], v2 = m.v[2];
  // F is linear in v[0] and v[2] and has no products between components, so only entry 3 * 1 + 1 =
  // 4 of the nine differs from zero.
  m.f.computeSecondPartialDerivatives("v");
  // d2F/dv2: only d2/dv1^2 = -sin(v1) exp(x) is nonzero
  const std::vector<double> hv = {0, 0, 0, 0, -std::sin(v1) * std::exp(x), 0, 0, 0, 0};
  EXPECT_TRUE(tvtest::compareJacobian(hv, m.f.secondDerivatives[1], 3, 3, 1e-6, 1e-6));

  m.f.computeSecondPartialDerivatives("x");
  // d2F/dx2 = 2 v0 + sin(v1) exp(x) + 2 v2 / x^3
  const double hx = 2 * v0 + std::sin(v1) * std::exp(x) + 2 * v2 / (x * x * x);
  // Second differences lose more digits to rounding than first ones, hence 1e-6 here against 1e-9
  // for the first partials.
  EXPECT_TRUE(tvtest::compareJacobian(&hx, m.f.secondDerivatives[0], 1, 1, 1e-6, 1e-6));
}

TEST(FL_FunctionExpression, SecondPartialsOfACoupledVector) {
  FL_FunctionExpression f;
  double v[3] = {0.8, -1.3, 0.5};
  f.addVectorSymbol("v", v, 3);
  // F = v0^2 v1 + sin(v1) v2 + v0 v2^3
  f.setAndEvaluate("v[0]^2*v[1] + sin(v[1])*v[2] + v[0]*v[2]^3");
  f.computeSecondPartialDerivatives("v");
  const double v0 = v[0], v1 = v[1], v2 = v[2];
  // The mixed terms, each used twice in the symmetric matrix: h01 = 1.6 and h02 = 0.75 at these
  // values.
  const double h01 = 2 * v0, h02 = 3 * v2 * v2, h12 = std::cos(v1);
  const std::vector<double> h = {2 * v1, h01, h02, h01,        -std::sin(v1) * v2,
                                 h12,    h02, h12, 6 * v0 * v2};
  const std::vector<double>& computed = f.secondDerivatives[0];
  EXPECT_TRUE(tvtest::compareJacobian(h, computed, 3, 3, 1e-6, 1e-6));
  // Mirrored entries must be the same double, not merely close, so a solver can rely on exact
  // symmetry.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(computed[3 * r + c], computed[3 * c + r]);
  EXPECT_EQ(v[1], v1);
}

// With F = x^3 the central difference is 3x^2 + h^2 and, with first steps h(p) = c|p|,
// the second difference at x = 0 is 4H^2: both show which step was taken.
TEST(FL_FunctionExpression, StepsNearZeroAreBare) {
  // h is the step expected of the first difference at zero, H that of the second. At x = 0 the
  // first gives (h^3 + h^3) / (2h) = h^2, about 3.7e-11, where the exact derivative is 0. A step
  // scaled by |x| would be zero there, and at 1e-11 would give a result far below h^2.
  const double h = 6.055454452393343e-06, H = 1.220703125e-4;
  for (double x0 : {0.0, 1e-11, -1e-10}) {
    SCOPED_TRACE(x0);
    FL_FunctionExpression f;
    double x = x0;
    f.addVariableSymbol("x", &x);
    f.setAndEvaluate("x^3");
    double d = 0.0;
    f.computePartialDerivatives("x", &d);
    EXPECT_NEAR(d, 3 * x0 * x0 + h * h, 1e-6 * h * h);
  }
  FL_FunctionExpression f;
  double x = 0.0;
  f.addVariableSymbol("x", &x);
  f.setAndEvaluate("x^4");
  f.computeSecondPartialDerivatives("x");
  // The first differences at +H and -H give about 4H^3 and -4H^3, and their difference over 2H is
  // 4H^2. This needs relative steps at those two points: a bare h there would add 4h^2, about
  // 1.5e-10, far beyond the tolerance of about 1.5e-14.
  EXPECT_NEAR(f.secondDerivatives[0][0], 4 * H * H, 1e-6 * H * H);
}

// Far from one an absolute step would drown in rounding: x = 1e8 needs relative steps.
TEST(FL_FunctionExpression, StepsScaleWithTheValue) {
  FL_FunctionExpression f;
  double x = 1e8;
  f.addVariableSymbol("x", &x);
  f.setAndEvaluate("x^3");
  double d = 0.0;
  f.computePartialDerivatives("x", &d);
  // Near 1e24 neighbouring doubles lie about 1.3e8 apart. A bare step of 6e-6 would change the
  // cube by only 3.6e11 between both sides, a relative rounding error near 1e-4 against the 1e-9
  // allowed.
  EXPECT_NEAR(d, 3e16, 3e16 * 1e-9);
  f.computeSecondPartialDerivatives("x");
  EXPECT_NEAR(f.secondDerivatives[0][0], 6e8, 6e8 * 1e-6);
}

TEST(FL_FunctionExpression, TimeDerivativesOfAPolynomial) {
  FL_FunctionExpression f;
  double time = 2.0;
  f.addVariableSymbol("time", &time);
  f.setAndEvaluate("3*time^2");
  double d = 0.0;
  f.computePartialDerivatives("time", &d);
  f.computeSecondPartialDerivatives("time");
  // A central difference is exact for a quadratic apart from rounding, so the step size adds no
  // error: 6 * 2 = 12, and 6 for the second derivative.
  EXPECT_NEAR(d, 12.0, 1e-9);
  EXPECT_NEAR(f.secondDerivatives[0][0], 6.0, 1e-6);
}

// The search covers an iterator range and matches whole elements with case: "state" does not match
// "states", and an empty range contains nothing.
TEST(FL_FunctionExpression, ContainsString) {
  const std::vector<std::string> names = {"states", "Forces", "measures"};
  EXPECT_TRUE(containsString(names.begin(), names.end(), "Forces"));
  EXPECT_FALSE(containsString(names.begin(), names.end(), "forces"));
  EXPECT_FALSE(containsString(names.begin(), names.end(), "state"));
  EXPECT_FALSE(containsString(names.begin(), names.begin(), "states"));
}

}  // namespace
