// Result rows found by the elements' identifiers: any order of the identifiers, refused words,
// and the lookup by name after the lists changed.
#include <gtest/gtest.h>

#include "StudioResultRows.h"

namespace {

const std::vector<std::string> kBodies = {"arm", "link", "flex"};

TEST(StudioResultRows, RowsNamedByTheIdentifiersInTheirOrder) {
  struct Case {
    const char* identifiers;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"1 2 3", {"arm", "link", "flex"}},
      {"3 1 2", {"flex", "arm", "link"}},
      {"  2\t1 ", {"link", "arm"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = {"left over"};
    std::string problem;
    EXPECT_TRUE(StudioResultRowNames(c.identifiers, kBodies, rows, problem)) << c.identifiers;
    EXPECT_EQ(rows, c.rows) << c.identifiers;
    EXPECT_EQ(problem, "");
  }
}

TEST(StudioResultRows, WordsThatAreNoIdOfTheModelAreRefused) {
  struct Case {
    const char* identifiers;
    const char* problem;
  };
  const Case cases[] = {
      {"1 4", "The results name an element \"4\" that the model does not have."},
      {"0 1", "The results name an element \"0\" that the model does not have."},
      {"1 -2", "The results name an element \"-2\" that the model does not have."},
      {"1 2x", "The results name an element \"2x\" that the model does not have."},
      {"arm", "The results name an element \"arm\" that the model does not have."},
      {"2 1 2", "The results name the element \"2\" twice."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows = {"kept"};
    std::string problem;
    EXPECT_FALSE(StudioResultRowNames(c.identifiers, kBodies, rows, problem)) << c.identifiers;
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(rows, std::vector<std::string>{"kept"});
  }
}

// ids that start past 1 (an element before the listed ones took the first)
TEST(StudioResultRows, IdsFromALaterFirstId) {
  std::vector<std::string> rows;
  std::string problem;
  EXPECT_TRUE(StudioResultRowNames("2 4 3", kBodies, rows, problem, 2));
  EXPECT_EQ(rows, (std::vector<std::string>{"arm", "flex", "link"}));
  for (const char* refused : {"1 2", "2 5"}) {
    EXPECT_FALSE(StudioResultRowNames(refused, kBodies, rows, problem, 2)) << refused;
    EXPECT_NE(problem.find("that the model does not have"), std::string::npos) << problem;
  }
}

TEST(StudioResultRows, ElementsFindTheirRowByNameNotByPosition) {
  std::vector<std::string> rows;
  std::string problem;
  ASSERT_TRUE(StudioResultRowNames("1 2 3", kBodies, rows, problem));
  // "arm" deleted and "new" added after the import: the list is link, flex, new
  EXPECT_EQ(StudioResultRow(rows, "link"), 1);
  EXPECT_EQ(StudioResultRow(rows, "flex"), 2);
  EXPECT_EQ(StudioResultRow(rows, "new"), -1);
  EXPECT_EQ(StudioResultRow(rows, ""), -1);
}

}  // namespace
