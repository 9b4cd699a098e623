/*
 * Checks the table reader, which skips a given number of header lines, splits the following lines
 * at blanks and collects two chosen columns as doubles. The helper readTable does one full run: it
 * writes the content to a file, reads it and returns the error text with both lists. A good table
 * gives values and no error; a bad one gives one exact text and no values, even if earlier rows
 * were fine. Column indexes passed in start at 0, while lines and columns named in errors start at
 * 1.
 */
#include "IO_TableDataReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IO_TestTempDir.h"

namespace {

using Values = std::vector<double>;

// The literal is split after the first escape because 'E' is a hex digit and would be taken into
// it. The data holds NUL bytes, so it is kept as an array and its length comes from sizeof, less
// one for the terminator.
const char kGarbage[] =
    "\x7f"
    "ELF\x02\x01\x01\0\0\0 \xff\xfe\n\x01 \x02 \x03\n";

struct Result {
  std::string errorText;
  Values x, y;
};

// Each call overwrites the same "table.txt", which lets the error cases know the path before the
// reader runs.
Result readTable(const IO_TestTempDir& dir, const std::string& content, uint32_t headerLines,
                 uint32_t colX, uint32_t colY) {
  IO_TableDataReader reader(dir.write("table.txt", content), headerLines);
  Result result;
  reader.readColumns(colX, colY, &result.x, &result.y);
  result.errorText = reader.errorText;
  // Holds after good and bad tables alike: the reader must close the file on its error paths too.
  EXPECT_FALSE(reader.isOpen);
  return result;
}

TEST(IO_TableDataReader, readsTwoChosenColumnsAfterTheHeader) {
  IO_TestTempDir dir;
  struct Case {
    const char* name;
    std::string content;
    uint32_t headerLines, colX, colY;
    Values x, y;
  };
  // The empty line in the second case counts as one of its two header lines. Its columns are asked
  // for in the order 2, 1, so x gets {7, 8} from the last column. Empty lines between data rows
  // are skipped, and a last row without a newline still counts.
  const Case cases[] = {
      {"no header", "1 10 100\n2 20 200\n", 0, 0, 2, {1, 2}, {100, 200}},
      {"header and blank runs",
       "time force\n\n  0.0   5.5  7\n\t1.0 6.5 8\t\n",
       2,
       2,
       1,
       {7, 8},
       {5.5, 6.5}},
      {"crlf, blank lines, no final newline",
       "h\r\n0 1\r\n\r\n1 2\r\n\r\n2 3",
       1,
       0,
       1,
       {0, 1, 2},
       {1, 2, 3}},
      {"same column twice", "1 2\n3 4\n", 0, 1, 1, {2, 4}, {2, 4}},
      {"signs and exponents", "+1 -2.5E-1\n2e0 .5\n", 0, 0, 1, {1, 2}, {-0.25, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = readTable(dir, c.content, c.headerLines, c.colX, c.colY);
    EXPECT_EQ(r.errorText, "");
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
  }
}

TEST(IO_TableDataReader, outputListsAreAppendedTo) {
  IO_TestTempDir dir;
  IO_TableDataReader reader(dir.write("t.txt", "1 2\n"), 0);
  Values x = {-1}, y = {-2};
  // Values already in the lists stay in front, so a caller who wants only this table must pass
  // empty lists.
  reader.readColumns(0, 1, &x, &y);
  EXPECT_EQ(x, (Values{-1, 1}));
  EXPECT_EQ(y, (Values{-2, 2}));
  EXPECT_EQ(reader.getClassName(), "IO_TableDataReader");
}

TEST(IO_TableDataReader, badFilesGiveTheirTextAndNoValues) {
  IO_TestTempDir dir;
  const std::string path = dir.file("table.txt");
  const std::string prefix = "ERROR while reading file " + path + ".\n";
  const auto badValue = [&path](int line, int column) {
    return "ERROR in line number " + std::to_string(line) + " while reading file " + path +
           ".\nValue in column " + std::to_string(column) + " is no finite number.\n";
  };
  struct Case {
    const char* name;
    std::string content;
    uint32_t headerLines, colX, colY;
    std::string error;
  };
  // Values are checked before columns are counted: "1\t2" is one piece and is reported as a bad
  // value in column 1, while a lone "1" is a number and leads to the text about too few columns.
  // With three columns the valid indexes are 0 to 2, so 3 is refused.
  const Case cases[] = {
      {"file shorter than header", "a\nb\n", 3, 0, 1, prefix + "Unexpected end of file.\n"},
      {"empty file", "", 1, 0, 1, prefix + "Unexpected end of file.\n"},
      {"empty line after header", "h\n\n1 2\n3 4\n", 1, 0, 1,
       prefix + "Unexpected empty line after header block.\n"},
      {"nothing after header", "h\n", 1, 0, 1,
       prefix + "Unexpected empty line after header block.\n"},
      {"one column", "1\n3\n", 0, 0, 1,
       prefix + "Number of columns inside this file is less than two.\n"},
      // a piece that is no finite number names its line and column
      {"tabs do not separate", "1\t2\n3\t4\n", 0, 0, 1, badValue(1, 1)},
      {"word in the first data line", "h\n1 abc\n2 3\n", 1, 0, 1, badValue(2, 2)},
      {"number with a tail", "1 2\n2 1.5e1abc\n", 0, 0, 1, badValue(2, 2)},
      {"nan", "1 2\n\n2 nan\n", 0, 0, 1, badValue(3, 2)},
      {"infinity", "1 2\n2 3\ninf 4\n", 0, 0, 1, badValue(3, 1)},
      {"beyond the doubles", "1 2\n1e400 3\n", 0, 0, 1, badValue(2, 1)},
      {"column index too large", "1 2 3\n4 5 6\n", 0, 3, 0,
       prefix + "One of the two column indexes is larger as the maximum available column index.\n"},
      {"row with one value more", "h\n1 2\n\n3 4 5\n6 7\n", 1, 0, 1,
       "ERROR in line number 4 while reading file " + path +
           ".\nNumber of columns does not match prior number of columns.\n"},
      {"short last row without newline", "1 2\n3 4\n5", 0, 0, 1,
       "ERROR in line number 3 while reading file " + path +
           ".\nNumber of columns does not match prior number of columns.\n"},
      {"binary garbage", std::string(kGarbage, sizeof kGarbage - 1), 0, 0, 1, badValue(1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = readTable(dir, c.content, c.headerLines, c.colX, c.colY);
    EXPECT_EQ(r.errorText, c.error);
    // Several cases fail only after good rows, such as "inf 4" in the third line. Those rows must
    // not reach the caller either.
    EXPECT_TRUE(r.x.empty());
    EXPECT_TRUE(r.y.empty());
  }
}

TEST(IO_TableDataReader, missingFileOrOutputReadsNothing) {
  IO_TestTempDir dir;
  const std::string path = dir.file("absent.txt");
  IO_TableDataReader reader(path, 0);
  Values x, y;
  reader.readColumns(0, 1, &x, &y);
  EXPECT_EQ(reader.errorText, "ERROR: Could not open file : " + path + "\n");
  EXPECT_TRUE(x.empty());

  IO_TableDataReader present(dir.write("t.txt", "1 2\n"), 0);
  // One null list is enough to stop the read: x stays empty too, although the file and both
  // columns are valid.
  present.readColumns(0, 1, &x, nullptr);
  EXPECT_TRUE(x.empty());
  EXPECT_FALSE(present.isOpen);
}

}  // namespace
