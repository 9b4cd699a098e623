/*
 * Checks the symbolic derivative of formula texts, the formula nodes built on them, and the power
 * functions that translated formulas call. The node tests share a fixture whose state supplies
 * KAPPA, GAMMA and ALPHA and whose parameters supply C. A node is given its formula, then its
 * partial derivatives and dependencies. After that it is evaluated, and last come its dependency
 * derivatives and its gradient. The power tests compare doubles exactly, without a tolerance,
 * because translated and interpreted formulas must agree to the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "IO_DataModelBlock.h"
#include "TIR_FormulaDerivative.h"
#include "TIR_Function.h"
#include "TIR_KinematicState.h"
#include "TIR_Powers.h"
#include "TIR_TireParameters.h"
#include "exprTk_Interface.h"

namespace {

// A refused formula is reported with its error text but does not end the test. The caller then
// compares whatever out holds, so a table of cases runs through to its last entry.
std::string derivative(const std::string& formula, const std::string& name) {
  std::string out;
  std::string error;
  EXPECT_TRUE(TIR_FormulaDerivative::differentiate(formula, name, &out, &error)) << error;
  return out;
}

// The printed forms of the conventions: absolute value, sign, clamps, functions of an if.
TEST(FormulaDerivative, ConventionsAndLiteralZeros) {
  // The expected texts are compared character by character, so they also fix how far results are
  // simplified: a - (b - a) folds to 2, while the quotient x/(y*x) keeps both terms uncancelled. A
  // function of an if is differentiated branch by branch. For acos the branch u gives -(1/sqrt(1 -
  // pow(u,2))) and the constant branch 1 gives 0.
  struct Case {
    const char* formula;
    const char* name;
    const char* expected;
  } cases[] = {
      {"if(OMEGA < 0,-OMEGA,OMEGA)", "OMEGA", "if(OMEGA < 0,-1,1)"},
      {"if(VX/LONGVL < 0,-(VX/LONGVL),VX/LONGVL)", "VX", "if(VX/LONGVL < 0,-(1/LONGVL),1/LONGVL)"},
      {"1 - PEX4*if(Kx < 0,-1,1)", "Kx", "0"},
      {"LCX*PCX1", "KAPPA", "0"},
      {"if(x > 0,x,0)", "x", "if(x > 0,1,0)"},
      {"acos(if(u < 1,u,1))", "u", "if(u < 1,-(1/sqrt(1 - pow(u,2))),0)"},
      {"pow(GAMMA,2)*PDX3", "GAMMA", "2*GAMMA*PDX3"},
      {"Tan(a)", "a", "pow(sec(a),2)"},
      {"a - (b - a)", "a", "2"},
      {"x/(y*x)", "x", "1/(y*x) - x*y/pow(y*x,2)"},
      {"-sqrt(x)", "x", "-if(x > 0,1/(2*sqrt(x)),0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(derivative(c.formula, c.name), c.expected) << c.formula;
}

TEST(FormulaDerivative, TextsOutsideTheVocabularyAreRefused) {
  // In turn: an unclosed bracket, an unknown function, a missing argument, an unknown character,
  // an empty text and a missing operand.
  for (const char* bad : {"sin(x", "foo(x)", "pow(x)", "x $ y", "", "2*"}) {
    // A preset value shows that a refusal leaves the output argument untouched.
    std::string out = "unchanged";
    std::string error;
    EXPECT_FALSE(TIR_FormulaDerivative::differentiate(bad, "x", &out, &error)) << bad;
    EXPECT_EQ(out, "unchanged");
    // Searching backwards from position 0 can match just at the start, so this checks the prefix
    // of the message.
    EXPECT_EQ(error.rfind("ERROR: Formula <", 0), 0u) << error;
  }
}

// Members are constructed in declaration order. The block must stay ahead of the parameters, which
// are constructed with its address, and it also outlives them on destruction.
class FunctionTest : public ::testing::Test {
 protected:
  FunctionTest() : block("Force", "1", "tyre", ""), parameters(&block), state(0.0, 0.0) {
    parameters.addParameter("C", 3.0);
  }
  IO_DataModelBlock block;
  TIR_TireParameters parameters;
  TIR_KinematicState state;
};

// C = B + A with B = A*A + C*GAMMA and A = 2*KAPPA: dC/dA = 2A + 1 through both paths,
// dC/dKAPPA = 2(2A + 1), dC/dGAMMA = C.
TEST_F(FunctionTest, TotalDerivativesThroughEveryPathOnce) {
  TIR_Function a(&state, &parameters, "A", "2*KAPPA");
  a.setPartialDerivative("KAPPA", "2");
  TIR_Function b(&state, &parameters, "B", "A*A + C*GAMMA");
  b.setPartialDerivative("GAMMA", "C");
  b.addDependency(&a, "2*A");
  TIR_Function c(&state, &parameters, "Cn", "B + A");
  c.addDependency(&b, "1");
  c.addDependency(&a, "1");
  // A null dependency is accepted, and the values expected below are the same as without it.
  b.addDependency(nullptr, "1");
  c.setPartialDerivative("kappa", "1");  // names are exact: nothing happens

  state.cells[TIR_KinematicState::KAPPA] = 0.5;
  state.cells[TIR_KinematicState::GAMMA] = 0.25;
  // The nodes run in dependency order, since B's formula uses A and C's uses both. With KAPPA =
  // 0.5 and GAMMA = 0.25, A is 1, B is 1 + 3*0.25 = 1.75 and the last node is 2.75.
  for (TIR_Function* node : {&a, &b, &c}) node->evaluate();
  EXPECT_DOUBLE_EQ(c.value, 1.0 + 0.75 + 1.0);
  // The partial texts contain values such as A, so this pass follows the evaluation. At A = 1 the
  // total dC/dA is 2*1 + 1 = 3, and the KAPPA gradient is 3*2 = 6.
  for (TIR_Function* node : {&a, &b, &c}) {
    node->evaluateDependencyDerivatives();
    node->evaluateGradient();
  }
  // Stops the test on null, because the next line dereferences the pointer.
  ASSERT_NE(c.getDependencyDerivative("A"), nullptr);
  EXPECT_DOUBLE_EQ(*c.getDependencyDerivative("A"), 3.0);
  EXPECT_DOUBLE_EQ(*c.getDependencyDerivative("B"), 1.0);
  // A quantity the node does not depend on gives null, and so does a node's own name.
  EXPECT_EQ(c.getDependencyDerivative("Fz"), nullptr);
  EXPECT_EQ(a.getDependencyDerivative("A"), nullptr);
  EXPECT_DOUBLE_EQ(c.gradient[TIR_KinematicState::KAPPA], 6.0);
  EXPECT_DOUBLE_EQ(c.gradient[TIR_KinematicState::GAMMA], 3.0);
  EXPECT_DOUBLE_EQ(c.gradient[TIR_KinematicState::ALPHA], 0.0);
}

// A name is a symbol of a node only once its derivative is registered; an invalid text
// evaluates to NaN.
TEST_F(FunctionTest, UnregisteredQuantityIsNoSymbol) {
  TIR_Function node(&state, &parameters, "N", "C*KAPPA");
  EXPECT_EQ(node.value, 0.0);
  state.cells[TIR_KinematicState::KAPPA] = 2.0;
  node.evaluate();
  EXPECT_TRUE(std::isnan(node.value));
  // Registering the derivative is enough to make the same formula valid. The next evaluation gives
  // 3*2 = 6 without the node being rebuilt.
  node.setPartialDerivative("KAPPA", "C");
  node.evaluate();
  EXPECT_DOUBLE_EQ(node.value, 6.0);
}

// The compiled texts' powers give the interpreter's doubles: the library's pow(x, 2), also for
// the x where it differs from x*x, and the interpreter's products for a whole power of a
// sub-expression.
TEST(CompiledPowers, TheInterpretersDoubles) {
  std::mt19937_64 random(7);
  volatile double two = 2.0;  // keeps pow a library call
  // NaN compares unequal to itself, so two NaN results are accepted explicitly.
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                std::numeric_limits<double>::min(),
                                inf,
                                -inf,
                                1e-200,
                                1e200,
                                std::numeric_limits<double>::max(),
                                1e-310,
                                -1e-310,
                                std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 400000; ++i) {
    const std::uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    // Odd turns keep the raw bit pattern, which can be a huge, tiny or NaN value. Even turns scale
    // a 53-bit integer by 2^-53 into [0, 1) and then by up to 2^38, which gives ordinary
    // magnitudes.
    if (i % 2 == 0) x = std::ldexp(static_cast<double>(bits >> 11), -53 + static_cast<int>(i % 40));
    values.push_back(x);
  }
  int differing = 0;
  for (double x : values) {
    const double expected = std::pow(x, two);
    differing += expected != x * x;
    ASSERT_TRUE(same(TIR_squareOf(x), expected)) << std::hexfloat << x;
  }
  EXPECT_GT(differing, 0);

  // against the interpreter: a name's square, whole powers of a sum
  exprTk_Interface e;
  double x = 0.0, y = 0.0;
  std::string nx = "x", ny = "y";
  e.addVariableSymbol(&nx, &x);
  e.addVariableSymbol(&ny, &y);
  // Each text is paired with the function that must reproduce it. The exponent -2 - 1 folds to -3,
  // hence the reciprocal of a third power.
  const std::pair<const char*, double (*)(double, double)> powers[] = {
      {"pow(x, 2)", [](double u, double) { return TIR_squareOf(u); }},
      {"pow(x + y, 3)", [](double u, double v) { return TIR_powOf<3>(u + v); }},
      {"pow(x + y, 4)", [](double u, double v) { return TIR_powOf<4>(u + v); }},
      {"pow(x + y, 5)", [](double u, double v) { return TIR_powOf<5>(u + v); }},
      {"pow(x + y, 6)", [](double u, double v) { return TIR_powOf<6>(u + v); }},
      {"pow(x + y, 9)", [](double u, double v) { return TIR_powOf<9>(u + v); }},
      {"pow(x + y, 10)", [](double u, double v) { return TIR_powOf<10>(u + v); }},
      {"pow(x + y, 12)", [](double u, double v) { return TIR_powOf<12>(u + v); }},
      {"pow(x + y, -2 - 1)", [](double u, double v) { return 1.0 / TIR_powOf<3>(u + v); }}};
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  for (const auto& p : powers) {
    std::string text = p.first;
    e.setExpression(&text);
    // The expression is set once per text. The interpreter reads x and y through the addresses
    // registered above, so assigning them is enough for the next evaluation.
    for (int i = 0; i < 2000; ++i) {
      x = value(random);
      y = value(random) * 1e-3;
      ASSERT_EQ(p.second(x, y), e.evaluateExpression()) << p.first << " " << x << " " << y;
    }
  }
}

// The translated powers: the interpreter's products for a whole power of a sub-expression, an
// exponent of numbers folded first; the library's pow for a name's other powers and for numbers.
TEST(CompiledPowers, TranslatedAsTheInterpreterFormsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"pow(x, 2)", "TIR_squareOf(x)"},
      {"pow(x + y, 2)", "(TIR_powOf<2>((x+y)))"},
      {"pow(x + y, -2 - 1)", "(1.0/TIR_powOf<3>((x+y)))"},
      {"pow(sin(x), 2 + 1)", "(TIR_powOf<3>(std::sin(x)))"},
      {"pow(x, 3)", "std::pow(x,(3.0))"},
      {"pow(x + y, 0.5)", "std::pow((x+y),(0.5))"},
      {"pow(-(0.5), 2)", "std::pow((-(0.5)),(2.0))"}};
  for (const auto& c : cases) {
    std::string out, error;
    // The callback turns a formula name into its C++ spelling. Here it returns the name unchanged,
    // so the expected texts stay readable.
    ASSERT_TRUE(TIR_FormulaDerivative::toCpp(
        c.first, [](const std::string& name) { return name; }, &out, &error))
        << error;
    EXPECT_EQ(out, c.second) << c.first;
  }
}

}  // namespace
