/*
 * Pins down how typed text becomes numbers, names and shape keywords, and how numbers become text
 * again. The larger tests walk a table of inputs, with the text streamed into the assertion so
 * that a failing row can be found. The number readers get a target preset to 7, so a refused text
 * can be seen to leave it alone. The tests share no state and can run in any order.
 */
#include "GUI_FieldRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GUI_readNumbers, ThreeCommaSeparatedFiniteNumbers) {
  struct Case {
    const char* text;
    bool accepted;
    double x, y, z;
  };
  // Blanks may surround a number, but only commas separate, and the count must match exactly.
  // "1e999" is beyond the range of double and is refused like "inf".
  const Case cases[] = {
      {"1,2,3", true, 1, 2, 3},      {" 1, 2 , 3", true, 1, 2, 3},
      {"1,2,3 ", true, 1, 2, 3},     {"-1.5e2,0,.25", true, -150, 0, 0.25},
      {"1,2,3xyz", false, 0, 0, 0},  {"1,2,3 4", false, 0, 0, 0},
      {"", false, 0, 0, 0},          {"1 2 3", false, 0, 0, 0},
      {"1;2;3", false, 0, 0, 0},     {"1,2", false, 0, 0, 0},
      {"1,2,3,4", false, 0, 0, 0},   {"1,,3", false, 0, 0, 0},
      {"a,2,3", false, 0, 0, 0},     {"1x,2,3", false, 0, 0, 0},
      {"nan,0,0", false, 0, 0, 0},   {"1,inf,0", false, 0, 0, 0},
      {"1e999,0,0", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // No accepted row holds a 7, so a stray write shows. In "1,2,3xyz" the first number is
    // readable, yet v[0] must stay 7: nothing is stored until the whole text is accepted.
    double v[3] = {7, 7, 7};
    EXPECT_EQ(GUI_readNumbers(c.text, 3, v), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(v[0], c.x) << c.text;
      EXPECT_EQ(v[1], c.y) << c.text;
      EXPECT_EQ(v[2], c.z) << c.text;
    } else {
      EXPECT_EQ(v[0], 7) << c.text;  // unchanged
    }
  }
  // The second argument sets how many numbers are demanded, so "1.5" fails here for want of a
  // second one.
  double pair[2];
  EXPECT_TRUE(GUI_readNumbers("1.5,2", 2, pair));
  EXPECT_EQ(pair[1], 2);
  EXPECT_FALSE(GUI_readNumbers("1.5", 2, pair));
}

// A number field takes a number in full: letters anywhere make it refused, not 0.
TEST(GUI_readNumber, WholeTextReadsAsOneFiniteNumber) {
  const struct {
    const char* text;
    bool accepted;
    double value;
  } cases[] = {
      {"1e-9", true, 1e-9}, {" 400 ", true, 400}, {"-0.5", true, -0.5}, {"+3", true, 3},
      {"abc", false, 0},    {"l400", false, 0},   {"1.5x", false, 0},   {"5kg", false, 0},
      {"", false, 0},       {"1 2", false, 0},    {"1,2", false, 0},    {"nan", false, 0},
      {"1e400", false, 0},  {"-inf", false, 0},
  };
  for (const auto& c : cases) {
    double v = 7;
    EXPECT_EQ(GUI_readNumber(c.text, v), c.accepted) << c.text;
    EXPECT_EQ(v, c.accepted ? c.value : 7) << c.text;
  }
}

// The text is judged by its value, not by its digits: "1e3" is the whole number 1000, while "0.5"
// is refused rather than rounded. The last two numeric limits differ by one, 2147483647 being the
// largest 32-bit int.
TEST(GUI_readInteger, WholeNumbersInTheRangeOfInt) {
  const struct {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"12", true, 12},    {" -3", true, -3}, {"1e3", true, 1000}, {"2147483647", true, 2147483647},
      {"0.5", false, 0},   {"2.5", false, 0}, {"1e400", false, 0}, {"2147483648", false, 0},
      {"12abc", false, 0}, {"abc", false, 0}, {"", false, 0},
  };
  for (const auto& c : cases) {
    int v = 7;
    EXPECT_EQ(GUI_readInteger(c.text, v), c.accepted) << c.text;
    EXPECT_EQ(v, c.accepted ? c.value : 7) << c.text;
  }
}

TEST(GUI_normalise, RefusesZeroAndNonFiniteAndSurvivesHugeComponents) {
  double v[3] = {0, 0, 2};
  ASSERT_TRUE(GUI_normalise(v));
  EXPECT_EQ(v[2], 1);
  double zero[3] = {0, 0, 0};
  EXPECT_FALSE(GUI_normalise(zero));
  double nan[3] = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
  EXPECT_FALSE(GUI_normalise(nan));
  // the squares overflow, the length does not
  double huge[3] = {1e300, 1e300, 0};
  ASSERT_TRUE(GUI_normalise(huge));
  EXPECT_NEAR(huge[0], std::sqrt(0.5), 1e-15);
  // The square of 1e-320 underflows to 0, so a plain sum of squares would take this for the zero
  // vector. Its reciprocal overflows, so scaling by 1/length would fail as well.
  double tiny[3] = {1e-320, 0, 0};
  ASSERT_TRUE(GUI_normalise(tiny));
  EXPECT_EQ(tiny[0], 1);
}

TEST(GUI_formatNumber, PartFormatWhereExactElseRoundTrip) {
  EXPECT_EQ(GUI_formatNumber(1, "%lf"), "1.000000");
  EXPECT_EQ(GUI_formatNumber(0.001, "%.8lf"), "0.00100000");
  EXPECT_EQ(GUI_formatNumber(1e-9, "%lf"), "1e-09");
  // "%lf" would give 0.123457, off by 3e-7, so the longer text is returned.
  EXPECT_EQ(GUI_formatNumber(0.1234567, "%lf"), "0.1234567");
  EXPECT_EQ(GUI_formatNumber(0.9999995, "%.8lf"), "0.99999950");
  // Eight decimals are off by about 1e-9 here and are still kept, so reading back as the identical
  // double is not the condition for keeping the format.
  EXPECT_EQ(GUI_formatNumber(std::sqrt(0.5), "%.8lf"), "0.70710678");
  EXPECT_EQ(GUI_formatNumber(-3e-7, "%lf"), "-3e-07");
  const double v[3] = {0, 1, -2.5};
  EXPECT_EQ(GUI_formatNumbers(v, 3, "%.8lf"), "0.00000000, 1.00000000, -2.50000000");
}

TEST(GUI_names, BlanksGroundAndPlainText) {
  // Each blank gets its own underscore, so two blanks stay two characters; a tab is not a blank
  // here.
  EXPECT_EQ(GUI_blanksToUnderscores("front wheel  2"), "front_wheel__2");
  EXPECT_EQ(GUI_blanksToUnderscores("a\tb"), "a\tb");
  for (const char* ground : {"GROUND", "ground", "Ground"}) EXPECT_TRUE(GUI_isGroundName(ground));
  for (const char* other : {"GROUND1", "GROUN", "grounded"}) EXPECT_FALSE(GUI_isGroundName(other));
  EXPECT_TRUE(GUI_isPlainText("arm_1.stl"));
  // Bytes from 0x80 up, as in UTF-8 letters, count as plain text. The literal is split because the
  // hex escape would otherwise take the "c" of "ckwand" as a further digit.
  EXPECT_TRUE(
      GUI_isPlainText("r\xc3\xbc"
                      "ckwand"));
  for (const char* bad : {"50%", "a\tb", "a\nb", "x\x7f"})
    EXPECT_FALSE(GUI_isPlainText(bad)) << bad;
}

TEST(GUI_cross, RightHanded) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  double z[3];
  GUI_cross(x, y, z);
  EXPECT_EQ(z[2], 1);
  GUI_cross(y, x, z);
  EXPECT_EQ(z[2], -1);
}

TEST(GUI_readShape, KeywordAtTheStartThenItsNumbers) {
  struct Case {
    const char* text;
    GUI_Shape shape;
    int count;
    double first;
  };
  // The count tells how many numbers were read, not how many the shape needs: "Box 1 2" is still a
  // Box, with 2. Case and a leading blank matter, and a mesh file name is no shape even when it
  // starts with a keyword.
  const Case cases[] = {
      {"Sphere 2", GUI_Shape::Sphere, 1, 2},
      {"Cylinder 2 5", GUI_Shape::Cylinder, 2, 2},
      {"Cone 2.000000 5.000000", GUI_Shape::Cone, 2, 2},
      {"Box 1 2 3", GUI_Shape::Box, 3, 1},
      {"Spheres 4", GUI_Shape::Sphere, 1, 4},  // only the start is compared
      {"Spheroid 4", GUI_Shape::None, 0, 0},   // "Sphero" is not "Sphere"
      {"Sphere4", GUI_Shape::Sphere, 0, 0},    // the first word takes the number
      {"Box 1 2", GUI_Shape::Box, 2, 1},
      {"Sphere nan", GUI_Shape::Sphere, 0, 0},
      {"sphere 2", GUI_Shape::None, 0, 0},
      {" Sphere 2", GUI_Shape::None, 0, 0},
      {"MySphere 2", GUI_Shape::None, 0, 0},
      {"Sphere.stl", GUI_Shape::None, 0, 0},
      {"Box.obj", GUI_Shape::None, 0, 0},
      {"part.STL", GUI_Shape::None, 0, 0},
      {"", GUI_Shape::None, 0, 0},
  };
  for (const Case& c : cases) {
    double numbers[3] = {0, 0, 0};
    // Starting at -1 shows that the count is written even when no shape is found.
    int count = -1;
    EXPECT_EQ(GUI_readShape(c.text, numbers, count), c.shape) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    if (c.count > 0) {
      EXPECT_EQ(numbers[0], c.first) << c.text;
    }
  }
  // The last extension decides, and it is compared with its case.
  EXPECT_TRUE(GUI_isMeshPath("a.obj.stl"));
  EXPECT_FALSE(GUI_isMeshPath("part.STL"));
}
