/*
 * Pins down the input rules of the dialogs: counts, name lists, solver number limits, analysis
 * names and integer pairs. The cases sit mostly on the edges of the accepted ranges, and the
 * readers must also leave the caller's value alone when they refuse.
 */
#include "GUI_DialogRules.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DialogRules, CountsAsTypedAndRefusals) {
  struct Case {
    const char* text;
    bool ok;
    unsigned value;
  };
  // Blanks around the number are accepted, but other trailing text refuses it, so "12abc" and
  // "3.9" fail. 4294967295 is the largest 32-bit unsigned value; one more is refused rather than
  // wrapped.
  const Case cases[] = {{"7", true, 7},           {"  12 ", true, 12},
                        {"12abc", false, 0},      {"3.9", false, 0},
                        {"1e3", false, 0},        {"+5", true, 5},
                        {"0", true, 0},           {"4294967295", true, 4294967295u},
                        {"4294967296", false, 0}, {"-1", false, 0},
                        {" -0", false, 0},        {"1,5", false, 0},
                        {"", false, 0},           {"abc", false, 0},
                        {"+", false, 0},          {"  ", false, 0}};
  for (const Case& c : cases) {
    unsigned value = 99;
    EXPECT_EQ(GUI_readCount(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99u) << c.text;
  }
}

TEST(DialogRules, NamesSplitAtEveryComma) {
  using Names = std::vector<std::string>;
  // A text without a comma is one name, blanks after a comma are kept, and an empty text still
  // gives one empty name.
  EXPECT_EQ(GUI_splitNames("height"), Names{"height"});
  EXPECT_EQ(GUI_splitNames("a, b"), (Names{"a", " b"}));
  EXPECT_EQ(GUI_splitNames("a,,b"), (Names{"a", "", "b"}));
  EXPECT_EQ(GUI_splitNames("a,"), (Names{"a", ""}));
  EXPECT_EQ(GUI_splitNames(""), Names{""});
  EXPECT_EQ(GUI_splitNames(std::string(99, ',')).size(), 100u);
}

TEST(DialogRules, SolverNumberBounds) {
  using F = GUI_SolverNumber;
  const double nan = std::nan("");
  // minimum step 1e-15, debug begin 0.5, simulation end 10
  struct Case {
    F field;
    double value;
    bool accepted;
  };
  // The limits are inclusive where two numbers meet: the maximum step may equal the minimum step
  // 1e-15, and the debug end may be 0.5 or 10. Alpha runs from -0.3 to 0. For the reused steps
  // -0.5 passes but -1 does not, as if the fraction were cut off first.
  const Case cases[] = {
      {F::TimeEnd, 0, false},       {F::TimeEnd, 1e-9, true},        {F::TimeEnd, nan, false},
      {F::OutputBegin, 0, true},    {F::OutputBegin, -0.001, false}, {F::OutputStep, 0, false},
      {F::MinStep, 0, false},       {F::MinStep, 1e-16, true},       {F::MaxStep, 1e-15, true},
      {F::MaxStep, 9e-16, false},   {F::DebugBegin, 0, true},        {F::DebugBegin, -1, false},
      {F::DebugEnd, 10, true},      {F::DebugEnd, 10.001, false},    {F::DebugEnd, 0.5, true},
      {F::DebugEnd, 0.4, false},    {F::Alpha, -0.3, true},          {F::Alpha, 0, true},
      {F::Alpha, -0.31, false},     {F::Alpha, -1.0 / 3, false},     {F::Alpha, 0.001, false},
      {F::Tolerance, 0, false},     {F::Tolerance, HUGE_VAL, false}, {F::ReusedSteps, 2.9, true},
      {F::ReusedSteps, -0.5, true}, {F::ReusedSteps, -1, false},     {F::ReusedSteps, 3e9, false}};
  for (const Case& c : cases)
    EXPECT_EQ(GUI_solverAccepts(c.field, c.value, 1e-15, 0.5, 10), c.accepted)
        << static_cast<int>(c.field) << " " << c.value;
}

TEST(DialogRules, AnalysisNameStaysInTheModelFolder) {
  for (const char* name : {"run", "blocks run", "v2.1", "müde"})
    EXPECT_TRUE(GUI_isAnalysisName(name)) << name;
  // Two dots are refused anywhere, even inside "run..old", while the single dot in "v2.1" passes.
  for (const char* name : {"", "../run", "a/b", "a\\b", "..", "run..old", "50%", "a\tb", "a\nb"})
    EXPECT_FALSE(GUI_isAnalysisName(name)) << name;
}

TEST(DialogRules, IntegerPairAroundOneComma) {
  int pair[2] = {7, 7};
  EXPECT_TRUE(GUI_readIntPair("10,10", pair));
  EXPECT_EQ(pair[0], 10);
  EXPECT_EQ(pair[1], 10);
  EXPECT_TRUE(GUI_readIntPair(" 10, -2", pair));
  EXPECT_EQ(pair[1], -2);
  // A blank may precede a number but not the comma, so "1 ,2" fails although " 10, -2" passes.
  for (const char* text :
       {"10", "1,2,3", "a,1", "1 ,2", "1,", ",1", "99999999999,1", "1,2x", "1,2.5"}) {
    // In "1,2x" the first number is readable, yet the 7 must survive: nothing is written before
    // the whole text is accepted.
    int kept[2] = {7, 7};
    EXPECT_FALSE(GUI_readIntPair(text, kept)) << text;
    EXPECT_EQ(kept[0], 7) << text;
  }
}
