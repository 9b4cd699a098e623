/*
 * Exercises the formula evaluator through its public calls. The fixture binds a few symbols to its
 * own members, and tables of texts are run through one evaluator, so each case also replaces the
 * text of the case before it. The other tests change bound values, the order of binding and
 * setting, the arguments or the global locale between calls and check what the next evaluation
 * returns.
 */
#include "exprTk_Interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <string>

namespace {

const double pi = 3.14159265358979323846;
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The name is a local copy that is gone when this returns, so the tests using these helpers also
// depend on the evaluator copying it during the call. The address, in contrast, must stay valid
// while e evaluates.
void bindVariable(exprTk_Interface& e, std::string name, double* address) {
  e.addVariableSymbol(&name, address);
}
void bindVector(exprTk_Interface& e, std::string name, double* data, int size) {
  e.addVectorSymbol(&name, data, &size);
}
// Both name and value die with this call; the evaluator has to keep its own copy of the value.
void bindConstant(exprTk_Interface& e, std::string name, double value) {
  e.addConstant(&name, &value);
}
void setText(exprTk_Interface& e, std::string text) { e.setExpression(&text); }

// x = 2, y = -3, v = (1, 2, 4), constant c = 10
class ExprTkInterfaceTest : public ::testing::Test {
 protected:
  ExprTkInterfaceTest() {
    bindVariable(e, "x", &x);
    // Bound in upper case but read as "y" by the texts, so binding has to fold letter case too.
    bindVariable(e, "Y", &y);
    bindVector(e, "v", v, 3);
    bindConstant(e, "c", 10.0);
  }
  double x = 2.0;
  double y = -3.0;
  double v[3] = {1.0, 2.0, 4.0};
  exprTk_Interface e;
};

struct TextCase {
  const char* text;
  double expected;  // NaN: the value must be NaN
};

TEST_F(ExprTkInterfaceTest, ValidTextsEvaluate) {
  // With the fixture's values, "X*2 + y" is 4 - 3 = 1, "v[0] + v[1]*v[2]" is 1 + 2*4 = 9, and
  // "1e-1*x + 1E1" is 0.2 + 10 = 10.2. A true comparison counts as 1, so "(x <= 2) + (x >= 3)" is
  // 1 + 0.
  const TextCase cases[] = {
      // letter case of names and functions
      {"X*2 + y", 1.0},
      {"SIN(x) + Cos(X)", std::sin(2.0) + std::cos(2.0)},
      {"Tan(x)", std::tan(2.0)},
      // pi and the added functions
      {"pi", pi},
      {"2*PI/2.", pi},
      {"pow(x, 3)", 8.0},
      {"Pow(2, 0.5)", std::sqrt(2.0)},
      {"if(x > 1, 10, 20)", 10.0},
      {"IF(x < 1, 10, 20)", 20.0},
      {"if(0, 0/0, 5)", 5.0},
      {"sec(x)", 1.0 / std::cos(2.0)},
      {"Sec(x)", 1.0 / std::cos(2.0)},
      {"csc(x)", 1.0 / std::sin(2.0)},
      {"cot(x)", 1.0 / std::tan(2.0)},
      {"atan2(y, x)", std::atan2(-3.0, 2.0)},
      {"ATAN2(1, -1)", 0.75 * pi},
      // vector elements and constants
      {"v[0] + v[1]*v[2]", 9.0},
      {"V[ 2 ] - v[2]", 0.0},
      {"c*x", 20.0},
      {"C", 10.0},
      // numbers
      {"x^2", 4.0},
      {"1e-1*x + 1E1", 10.2},
      {".5*x", 1.0},
      {"2.5e+2", 250.0},
      // comparisons: a lone '=' compares
      {"x = 2", 1.0},
      {"x == 3", 0.0},
      {"x != 3", 1.0},
      {"(x <= 2) + (x >= 3)", 1.0},
      // line ends and tabs are blanks
      {"x\r\n+\t1", 3.0},
      // IEEE results stay
      {"1/0", inf},
      {"0/0", nan},
      {"sqrt(-1)", nan},
      {"cot(0)", inf},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    setText(e, c.text);
    EXPECT_TRUE(e.isExpressionValid());
    const double value = e.evaluateExpression();
    // NaN equals nothing, itself included, and an infinite expected value would make the tolerance
    // infinite, so both need a check of their own. Finite values may differ by 1e-14 relative to 1
    // + |expected|, which is about 2.5e-12 for 250.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(value)) << value;
    else if (std::isinf(c.expected))
      EXPECT_EQ(value, c.expected);
    else
      EXPECT_NEAR(value, c.expected, 1e-14 * (1.0 + std::fabs(c.expected)));
  }
  // The text "x = 2" has to compare and not assign.
  EXPECT_EQ(x, 2.0);
}

TEST_F(ExprTkInterfaceTest, InvalidTextsGiveNaNAndLeaveValues) {
  // The vector has 3 elements, so "v[3]" is the first index past its end; "v[x - 2]" would address
  // element 0 but is refused because its index is not a literal.
  const char* cases[] = {
      "",
      "   ",
      "x +",
      "sin(x",
      "unknown*2",
      "2x",
      "v",
      "v[3]",
      "v[-1]",
      "v[x]",
      "v[0",
      "v[]",
      "x[0]",
      "w[0]",
      "sin[0]",
      "(x]",
      "x += 1",
      "x -= 1",
      "x *= 2",
      "x /= 2",
      "_pi2*x",
      "x y",
      // no writes to bound storage, no loops, vectors only by a literal index
      "x := 1",
      "v[0] := 1",
      "swap(x, y)",
      "x <=> y",
      "var z := 1; z",
      "while (x > 0) 1",
      "repeat 1 until (x > 0)",
      "for (x; x > 0; x) 1",
      "v[]",
      "v + 1",
      "sum(v)",
      "v[x - 2]",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    setText(e, text);
    EXPECT_FALSE(e.isExpressionValid());
    EXPECT_TRUE(std::isnan(e.evaluateExpression()));
  }
  // The assigning and swapping texts above were evaluated too; x and v[0] must still hold their
  // starting values.
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(v[0], 1.0);
}

// The forms of ExprTk's syntax that models use.
TEST_F(ExprTkInterfaceTest, ModelSyntaxEvaluates) {
  // Some cases fix precedence: "2^3^2" groups from the right as 2^9 = 512, and "-2^2" negates the
  // power, giving -4. "floor(x/3) + ceil(x/3)" rounds 0.667 both ways, 0 + 1 = 1.
  const TextCase cases[] = {
      {"sgn(y)", -1.0},
      {"SGN(x - 2)", 0.0},
      {"abs(y)", 3.0},
      {"min(x, y, 4)", -3.0},
      {"max(x, y, 4, v[2] + 1)", 5.0},
      {"floor(-1.5)", -2.0},
      {"ceil(y/2)", -1.0},
      {"floor(x/3) + ceil(x/3)", 1.0},
      // logic
      {"x > 1 and y < 0", 1.0},
      {"x > 1 AND y > 0", 0.0},
      {"x < 1 or y < 0", 1.0},
      {"0 or 0", 0.0},
      {"not(x > 1)", 0.0},
      {"not(0)", 1.0},
      // conditionals
      {"if(x > 1, if(y > 0, 1, 2), 3)", 2.0},
      {"if(x < 1, 1, if(y < 0, if(v[2] = 4, 5, 6), 7))", 5.0},
      {"if (x > 1) 7; else 8;", 7.0},
      {"y < 0 ? 5 : 6", 5.0},
      // comparisons
      {"x < 2", 0.0},
      {"y > -3", 0.0},
      {"y >= -3", 1.0},
      {"x <> 2", 0.0},
      // exponents
      {"2^3", 8.0},
      {"2^3^2", 512.0},
      {"-2^2", -4.0},
      {"x^-1", 0.5},
      {"1e-3", 0.001},
      {"1.5E+3*x", 3000.0},
      {"2^0.5", std::sqrt(2.0)},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    setText(e, c.text);
    EXPECT_TRUE(e.isExpressionValid());
    EXPECT_NEAR(e.evaluateExpression(), c.expected, 1e-14 * (1.0 + std::fabs(c.expected)));
  }
}

TEST_F(ExprTkInterfaceTest, EvaluationReadsBoundValuesNow) {
  setText(e, "x*y + v[1]");
  // 2 * -3 + 2 = -4. After the assignments below, the same compiled text gives 5 * -3 + 0.5 =
  // -14.5 without being set again.
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), -4.0);
  x = 5.0;
  v[1] = 0.5;
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), -14.5);
}

TEST_F(ExprTkInterfaceTest, SymbolsAddedAfterTextTakeEffect) {
  setText(e, "x + late + k");
  EXPECT_FALSE(e.isExpressionValid());
  EXPECT_TRUE(std::isnan(e.evaluateExpression()));

  double late = 1.5;
  bindVariable(e, "LATE", &late);
  // k is still unbound, so binding only one of the two missing names is not enough.
  EXPECT_FALSE(e.isExpressionValid());
  double k = 100.0;
  std::string kName = "k";
  e.addConstant(&kName, &k);
  k = -1.0;  // the constant was copied
  EXPECT_TRUE(e.isExpressionValid());
  // 2 + 1.5 + 100 = 103.5; had the constant been read through its address, the -1 stored above
  // would give 2.5.
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 103.5);

  // a further symbol after a valid evaluation: still the same value
  double unused = 7.0;
  // This binding forces a new parse, and the value below must still follow late: 2 + 2.5 + 100 =
  // 104.5.
  bindVariable(e, "unused", &unused);
  late = 2.5;
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 104.5);
}

TEST_F(ExprTkInterfaceTest, ResettingTheText) {
  setText(e, "x");
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 2.0);
  // A broken text between two good ones must neither return the old value nor spoil the next text.
  setText(e, "y*");
  EXPECT_FALSE(e.isExpressionValid());
  EXPECT_TRUE(std::isnan(e.evaluateExpression()));
  setText(e, "y");
  EXPECT_TRUE(e.isExpressionValid());
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), -3.0);
}

TEST(ExprTkInterface, NamesAndSizesAreReadDuringTheCall) {
  exprTk_Interface e;
  double a = 3.0, b = -1.0, data[2] = {4.0, 5.0};
  std::string name = "a";
  int size = 2;
  e.addVariableSymbol(&name, &a);
  name = "d";
  e.addVectorSymbol(&name, data, &size);
  name = "zzz";
  size = 0;
  // first binding of a name stays, in any letter case
  std::string again = "A";
  e.addVariableSymbol(&again, &b);
  setText(e, "a*d[1]");
  // 3 * 5 = 15. Binding "A" to b would give -5, and a size read only now would be 0 and make the
  // text invalid.
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 15.0);
}

TEST(ExprTkInterface, BoundPiReplacesTheConstant) {
  exprTk_Interface e;
  double myPi = 3.0;
  bindVariable(e, "Pi", &myPi);
  setText(e, "2*pi");
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 6.0);
}

TEST(ExprTkInterface, BadArgumentsAndLimitsDoNotThrow) {
  exprTk_Interface e;
  double a = 1.0;
  std::string name = "a";
  e.addVariableSymbol(nullptr, &a);
  // The name "a" is now taken by a null address, so the vector binding that follows is ignored and
  // "a + 1" stays invalid.
  e.addVariableSymbol(&name, nullptr);
  e.addVectorSymbol(&name, &a, nullptr);
  e.addConstant(&name, nullptr);
  e.setExpression(nullptr);
  EXPECT_FALSE(e.isExpressionValid());
  setText(e, "a + 1");
  EXPECT_FALSE(e.isExpressionValid());

  std::string name2 = "v";
  // Counts as 0 elements, so even index 0 is out of range.
  int negative = -4;
  e.addVectorSymbol(&name2, &a, &negative);
  setText(e, "v[0]");
  EXPECT_FALSE(e.isExpressionValid());
  // The index has more digits than a 64-bit integer holds; it must be refused and not wrap round
  // to a small value.
  setText(e, "v[99999999999999999999]");
  EXPECT_FALSE(e.isExpressionValid());

  // a long flat text evaluates; nesting too deep for the parser is refused
  std::string longText = "1";
  while (longText.size() < 20000) longText += "+1";
  e.setExpression(&longText);
  EXPECT_TRUE(e.isExpressionValid());
  // The loop appends "+1" 10000 times to the first "1", which ends at 20001 characters and a sum
  // of 10001.
  EXPECT_DOUBLE_EQ(e.evaluateExpression(), 10001.0);
  const std::string deepText = std::string(100000, '(') + "1" + std::string(100000, ')');
  setText(e, deepText);
  EXPECT_FALSE(e.isExpressionValid());
  EXPECT_TRUE(std::isnan(e.evaluateExpression()));
}

// A decimal comma in the process's stream locale must not change how numbers are read.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ExprTkInterface, NumbersIgnoreTheGlobalLocale) {
  // The new locale owns the facet and deletes it. The previous global locale is put back before
  // the check, so that later tests do not run with a decimal comma.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  exprTk_Interface e;
  setText(e, "2.5*1.5e1");
  const double value = e.evaluateExpression();
  std::locale::global(previous);
  EXPECT_DOUBLE_EQ(value, 37.5);
}

}  // namespace

// Named constants keep the text's order of operations: a + (b + x*y) is not regrouped as
// (a + b) + x*y, which rounds apart (here to 0), nor x*y*a*b as (x*y)*(a*b).
TEST(ExprTkInterface, ConstantsAreNotRegrouped) {
  struct Case {
    const char* text;
    double a, b, x, y, expected;
  };
  // volatile makes the expected values come from run-time operations in the written order. In the
  // first case 1e-16 - 1 rounds to about -1 + 1.11e-16, so the sum is about 1.11e-16; regrouped, 1
  // + 1e-16 rounds to 1 and the result would be 0.
  volatile double one = 1.0, tiny = 1e-16, minusOne = -1.0, p = 0.1, q = 0.2, r = 0.3;
  const Case cases[] = {
      {"a + (b + x*y)", one, tiny, one, minusOne, one + (tiny + one * minusOne)},
      {"x*y*a*b", p, r, p, q, ((p * q) * p) * r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    exprTk_Interface e;
    double x = c.x, y = c.y;
    bindConstant(e, "a", c.a);
    bindConstant(e, "b", c.b);
    bindVariable(e, "x", &x);
    bindVariable(e, "y", &y);
    setText(e, c.text);
    // Compared exactly, because a regrouped product may differ only in its last bit.
    EXPECT_EQ(e.evaluateExpression(), c.expected);
  }
}
