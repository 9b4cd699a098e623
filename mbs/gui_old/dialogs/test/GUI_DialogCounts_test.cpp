/*
 * Checks how typed counts are read and how comma-separated names are split, including the input
 * that is refused or yields empty names.
 */
#include "GUI_DialogCounts.h"

#include <gtest/gtest.h>

TEST(DialogCounts, CountsAsTypedAndRefusals) {
  struct Case {
    const char* text;
    bool ok;
    unsigned value;
  };
  // Reading stops at a letter or decimal point, so "3.9" gives 3, but a comma or a minus sign
  // refuses the text, even in " -0".
  const Case cases[] = {{"7", true, 7},          {"  12abc", true, 12},
                        {"3.9", true, 3},        {"+5", true, 5},
                        {"0", true, 0},          {"4294967295", true, 4294967295u},
                        {"4294967296", false, 0}, {"-1", false, 0},
                        {" -0", false, 0},       {"1,5", false, 0},
                        {"", false, 0},          {"abc", false, 0},
                        {"+", false, 0},         {"  ", false, 0}};
  for (const Case& c : cases) {
    // The 99 shows that a refusal leaves the caller's value alone.
    unsigned value = 99;
    EXPECT_EQ(GUI_readCount(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99u) << c.text;
  }
}

TEST(DialogCounts, NamesSplitAtEveryComma) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(GUI_splitNames("height"), Names{"height"});
  EXPECT_EQ(GUI_splitNames("a, b"), (Names{"a", " b"}));
  EXPECT_EQ(GUI_splitNames("a,,b"), (Names{"a", "", "b"}));
  EXPECT_EQ(GUI_splitNames("a,"), (Names{"a", ""}));
  EXPECT_EQ(GUI_splitNames(""), Names{""});
  // Empty parts count too: 99 commas separate 100 names.
  EXPECT_EQ(GUI_splitNames(std::string(99, ',')).size(), 100u);
}
