/*
 * Checks the text helpers: trimming, splitting at a delimiter or at fixed widths, and converting
 * numbers to and from text. The checked converters have to answer as extraction from a
 * classic-locale string stream does, which is tested with fixed tables, with random texts against
 * a real stream and under a changed global locale. Much of the contract lies in the output
 * parameters: a split without a delimiter leaves them alone, list functions append, and a
 * converter may store a value even when it answers false.
 */
#include "IO_TextFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

TEST(IO_TextFunctions, trimBlanksRemovesBlanksAndTabsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A newline is not trimmed in general, so "\ta\n" keeps it. Only a text that consists of a
  // single newline once its blanks are gone becomes empty: " \n" does, "\n\n" does not. The
  // carriage return in " x\r " stays as well.
  const Case cases[] = {
      {" \t \t", ""}, {"  a  b\t", "a  b"}, {"\ta\n", "a\n"}, {" \n", ""},
      {"\n", ""},     {"\n\n", "\n\n"},     {"", ""},         {" x\r ", "x\r"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    trimBlanks(text);
    EXPECT_EQ(text, c.out) << "input <" << c.in << ">";
  }
}

TEST(IO_TextFunctions, splitAtDelimiterCutsAtFirstOccurrence) {
  std::string left = "L", right = "R";
  // Only the first '=' cuts, so later ones belong to the right part: "Mass " and " 1.5 = x\t" are
  // trimmed to "Mass" and "1.5 = x".
  EXPECT_TRUE(splitAtDelimiter("Mass = 1.5 = x\t", '=', &left, &right));
  EXPECT_EQ(left, "Mass");
  EXPECT_EQ(right, "1.5 = x");

  EXPECT_TRUE(splitAtDelimiter("key =", '=', &left, &right));
  EXPECT_EQ(left, "key");
  EXPECT_EQ(right, "");

  left = "L";
  right = "R";
  // Without a delimiter both outputs keep their old content, so a caller must look at the result
  // before using them.
  EXPECT_FALSE(splitAtDelimiter("no delimiter", '=', &left, &right));
  EXPECT_EQ(left, "L");
  EXPECT_EQ(right, "R");
  EXPECT_FALSE(splitAtDelimiter("a=b", '=', nullptr, &right));

  // both parts trimmed as trimBlanks trims, also when an output is the text itself
  const char* const parts[] = {" \t \t", "  a  b\t", "\ta\n", " \n", "\n", "\n\n", "", " x\r "};
  // All 64 pairs of the eight parts are tried, with trimBlanks, tested on its own above, supplying
  // the expected text.
  for (const char* first : parts) {
    for (const char* second : parts) {
      const std::string text = std::string(first) + "=" + second;
      std::string expectedLeft = first, expectedRight = second;
      trimBlanks(expectedLeft);
      trimBlanks(expectedRight);
      ASSERT_TRUE(splitAtDelimiter(text, '=', &left, &right));
      EXPECT_EQ(left, expectedLeft) << "text <" << text << ">";
      EXPECT_EQ(right, expectedRight) << "text <" << text << ">";
      // When an output is also the input, writing one part too early would destroy the text from
      // which the other is still to be cut.
      std::string same = text;
      ASSERT_TRUE(splitAtDelimiter(same, '=', &same, &right));
      EXPECT_EQ(same, expectedLeft) << "text <" << text << ">";
      EXPECT_EQ(right, expectedRight) << "text <" << text << ">";
      same = text;
      ASSERT_TRUE(splitAtDelimiter(same, '=', &left, &same));
      EXPECT_EQ(left, expectedLeft) << "text <" << text << ">";
      EXPECT_EQ(same, expectedRight) << "text <" << text << ">";
    }
  }
}

TEST(IO_TextFunctions, tokenizeStringSkipsEmptyPiecesAndAppends) {
  struct Case {
    const char* text;
    Pieces expected;
  };
  // Emptiness is judged before trimming. "a,,b" has a piece of length zero, which is dropped, but
  // the blank in "a, ,b" is a piece of its own and is kept as an empty string after trimming.
  const Case cases[] = {
      {"a,,b", {"a", "b"}},
      {",a, b ,", {"a", "b"}},
      {"   ", {""}},
      {"a, ,b", {"a", "", "b"}},
      {"", {}},
      {",", {}},
  };
  for (const Case& c : cases) {
    Pieces pieces;
    tokenizeString(c.text, &pieces, ',');
    EXPECT_EQ(pieces, c.expected) << "text <" << c.text << ">";
  }
  Pieces kept = {"x"};
  tokenizeString("1  2", &kept, ' ');
  EXPECT_EQ(kept, (Pieces{"x", "1", "2"}));
}

TEST(IO_TextFunctions, splitAtColumnsStopsAtFirstShortField) {
  Pieces fields;
  EXPECT_TRUE(splitAtColumns("abcdefg", &fields, {3, 4}));
  EXPECT_EQ(fields, (Pieces{"abc", "defg"}));

  fields.clear();
  // The first field takes 3 of the 6 characters and leaves 3 where 4 are needed, so the answer is
  // false. The field already cut stays in the list, with its blank untrimmed.
  EXPECT_FALSE(splitAtColumns("ab def", &fields, {3, 4}));
  EXPECT_EQ(fields, (Pieces{"ab "}));

  fields.clear();
  EXPECT_FALSE(splitAtColumns("ab", &fields, {3, 4}));
  EXPECT_TRUE(fields.empty());
  EXPECT_TRUE(splitAtColumns("ab", &fields, {}));
  EXPECT_TRUE(fields.empty());
  // A negative width fails like a field that is too short, again after the fields before it were
  // stored.
  EXPECT_FALSE(splitAtColumns("abcdef", &fields, {2, -1}));
  EXPECT_EQ(fields, (Pieces{"ab"}));
}

TEST(IO_TextFunctions, string2DoubleCheckedNeedsWholeText) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // The value is what the call leaves in a variable that held 7. It survives only where nothing
  // but blanks is present; "abc" overwrites it with 0. Leading blanks are skipped, but a trailing
  // one makes the answer false because the text is not used up. "1e+" gives 0 and not 1, since an
  // unfinished exponent spoils the whole number, while "0x1p3" simply stops after its first digit.
  const Case cases[] = {
      {"1.5", true, 1.5},  {"-2e3", true, -2000.0}, {"  3.25", true, 3.25}, {"1.5 ", false, 1.5},
      {"1,5", false, 1.0}, {"1.5abc", false, 1.5},  {"abc", false, 0.0},    {"nan", false, 0.0},
      {"", false, 7.0},    {"  ", false, 7.0},
      // overflow gives the largest value of its sign, underflow is no failure
      {"1e400", false, std::numeric_limits<double>::max()},
      {"-1e400", false, -std::numeric_limits<double>::max()},
      {"1e-400", true, 0.0},
      // only decimal digits, one point, an exponent after a digit, signs where they belong
      {"1.5e1abc", false, 15.0}, {"0x1p3", false, 0.0}, {"+5", true, 5.0}, {".5", true, 0.5},
      {".", false, 0.0}, {"1e+", false, 0.0}, {"1E-2", true, 0.01}, {".e1", false, 0.0},
      {"inf", false, 0.0}, {"007.50", true, 7.5}, {"1.5\r", false, 1.5}, {"\t\n2", true, 2.0},
  };
  for (const Case& c : cases) {
    double value = 7.0;
    EXPECT_EQ(string2DoubleChecked(c.text, &value), c.ok) << "text <" << c.text << ">";
    EXPECT_EQ(value, c.value) << "text <" << c.text << ">";
  }
  // a NUL byte is a character of the text like any other
  double value = 0.0;
  // The length of 8 carries the text past the NUL. Conversion stops there with 2.5, and the rest
  // makes the answer false.
  EXPECT_FALSE(string2DoubleChecked(std::string("2.5\0junk", 8), &value));
  EXPECT_EQ(value, 2.5);
  EXPECT_FALSE(string2DoubleChecked(std::string("1.5\0", 4), &value));
}

// What string2DoubleChecked must answer: the extraction of a classic-locale string stream.
bool streamDoubleChecked(const std::string& text, double* value) {
  // A new stream takes over the global locale, so the classic one is set before anything is
  // extracted.
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  stream >> *value;
  // Both conditions are needed: a tail as in "1.5abc" leaves the stream short of its end, and an
  // overflow sets the fail bit although the text was read completely.
  return !stream.fail() && stream.eof();
}

TEST(IO_TextFunctions, string2DoubleCheckedAnswersAsTheStream) {
  // texts of number characters, letters, blanks and NUL bytes in random order and length
  const char alphabet[] = "0123456789+-.eE \t\r\n,xXpPaAnNiIfF";
  std::mt19937 random(61);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  // The distribution includes its upper bound, which is the index of the literal's terminating
  // NUL, so NUL bytes are drawn too.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  for (int n = 0; n < 50000; ++n) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    if (n % 7 == 0) text += std::string(70, '0') + "1e-3";  // beyond the short buffer
    // Both variables start from the same value, so the comparison also shows whether the two sides
    // agree on leaving the output untouched.
    double expected = 3.0;
    double value = 3.0;
    const bool expectedOk = streamDoubleChecked(text, &expected);
    ASSERT_EQ(string2DoubleChecked(text, &value), expectedOk) << "text <" << text << ">";
    // the sign of a zero too
    ASSERT_TRUE(value == expected && std::signbit(value) == std::signbit(expected))
        << "text <" << text << ">: " << value << " against " << expected;
  }
}

TEST(IO_TextFunctions, string2IntCheckedWritesBackEveryExtraction) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Numbers out of range are clamped and not wrapped: 4294967296 is 2 to the power 32 and would
  // wrap to 0, but INT32_MAX is stored. "2.5" stores 2 and answers false because of the rest.
  const Case cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {"2.5", false, 2},
      {"4294967296", false, INT32_MAX},
      {"-3000000000", false, INT32_MIN},
      {"x1", false, 0},
      {"", false, 5},
  };
  for (const Case& c : cases) {
    int32_t value = 5;
    EXPECT_EQ(string2IntChecked(c.text, &value), c.ok) << "text <" << c.text << ">";
    EXPECT_EQ(value, c.value) << "text <" << c.text << ">";
  }
  int32_t value = 0;
  // The literal is split because "\02" would be read as one octal escape. The three characters are
  // '4', NUL and '2'.
  EXPECT_FALSE(string2IntChecked(std::string("4\0"
                                             "2",
                                             3),
                                 &value));
  EXPECT_EQ(value, 4);
}

TEST(IO_TextFunctions, uncheckedConvertersTakeTheLeadingNumber) {
  double d = 9.0;
  string2Double("abc", &d);
  EXPECT_EQ(d, 0.0);
  string2Double(" 12.5xyz", &d);
  EXPECT_EQ(d, 12.5);
  uint32_t u = 9;
  string2Number("17 18", &u);
  EXPECT_EQ(u, 17u);
  // Empty text stores nothing, so u keeps 17 from the call before, whereas "abc" above did
  // overwrite its variable with 0.
  string2Number("", &u);
  EXPECT_EQ(u, 17u);
}

TEST(IO_TextFunctions, numbersToTextUseDefaultStreamFormat) {
  EXPECT_EQ(int2String(0), "0");
  EXPECT_EQ(int2String(-123), "-123");
  EXPECT_EQ(int2String(INT32_MIN), "-2147483648");
  EXPECT_EQ(double2String(0.1), "0.1");
  // The default format keeps six significant digits, so 1234567 loses its last one and does not
  // survive a round trip through text.
  EXPECT_EQ(double2String(1234567.0), "1.23457e+06");
  EXPECT_EQ(double2String(1e-05), "1e-05");
  EXPECT_EQ(double2String(-2.5), "-2.5");
  EXPECT_EQ(double2String(100.0), "100");
}

// A global locale with a decimal comma and digit grouping must not reach the conversions.
struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds group sizes as character values, so "\3" means groups of three digits. Under
  // this locale a plain stream would print 1234567 as "1.234.567" and 1234.5 as "1.234,5".
  std::string do_grouping() const override { return "\3"; }
};

TEST(IO_TextFunctions, conversionsIgnoreTheGlobalLocale) {
  // The locale takes over the facet and deletes it with its last user, so the new needs no
  // matching delete.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  double d = 0.0;
  int32_t i = 0;
  // Results are stored first and checked once the old locale is back, so that the expectations run
  // under normal settings.
  const bool doubleOk = string2DoubleChecked("1234.5", &d);
  const bool intOk = string2IntChecked("1234567", &i);
  const std::string doubleText = double2String(1234.5);
  const std::string intText = int2String(1234567);
  std::locale::global(previous);

  EXPECT_TRUE(doubleOk);
  EXPECT_EQ(d, 1234.5);
  EXPECT_TRUE(intOk);
  EXPECT_EQ(i, 1234567);
  EXPECT_EQ(doubleText, "1234.5");
  EXPECT_EQ(intText, "1234567");
}

}  // namespace
