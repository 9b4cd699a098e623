/*
 * Writes short modal files into a temporary directory, reads them with FeLib_AdamsMtxFileReader
 * and compares the returned flag, the error text and the filled content with what is expected.
 * Small helpers compose number fields, value lines and whole mode files, so a test states just
 * what differs from a well-formed file. The larger tests walk a table of cases and print the case
 * on failure. They go from the first lines of the file through the block layouts and the mode
 * shapes to refused input and random bytes.
 */
#include "FeLib_AdamsMtxFileReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TV_BeamMtx.h"
#include "TV_TempDir.h"

namespace {

const char* header = "ADAMSMAT2 KILOGRAM METER SECOND NEWTON\n4\nINVAR1 INVAR6 GENSTIFF SELNOD\n";

std::string e(double v) { return tvtest::mtxNumber(v); }

std::string i8(long v) { return tvtest::mtxLabel(v); }

struct Read {
  bool ok;
  std::string errorText;
  std::unique_ptr<FeLib_MtxContent> content;
};

// Reads the text through a real file, as the reader takes a path. The content is returned even
// when the read fails, so that tests can also check what a refused file leaves behind.
Read readText(const std::string& text) {
  tvtest::TempDir dir;
  FeLib_AdamsMtxFileReader reader(dir.write("body.mtx", text));
  Read result{false, "", std::make_unique<FeLib_MtxContent>()};
  result.ok = reader.readMtxContent(result.content.get());
  result.errorText = reader.errorText;
  return result;
}

// A missing matrix gives an empty list, so a comparison with expected values fails cleanly instead
// of dereferencing null.
std::vector<double> entries(const MBM_GeneralDenseMatrix* m) {
  std::vector<double> values;  // row by row
  if (!m) return values;
  for (unsigned i = 0; i < m->numRows; ++i)
    for (unsigned j = 0; j < m->numCols; ++j) values.push_back(m->getValue(i, j));
  return values;
}

// rows x cols matrix with entry (i, j) = 10*i + j + 1, row by row
std::vector<double> counting(unsigned rows, unsigned cols) {
  std::vector<double> values;
  for (unsigned i = 0; i < rows; ++i)
    for (unsigned j = 0; j < cols; ++j) values.push_back(10.0 * i + j + 1);
  return values;
}

// value lines of the given values, perLine values to a line
std::string lines(const std::vector<double>& values, std::size_t perLine) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    text += e(values[k]);
    // The last line is closed even when it is not full: seven values at three to a line give lines
    // of 3, 3 and 1.
    if ((k + 1) % perLine == 0 || k + 1 == values.size()) text += "\n";
  }
  return text;
}

// Checks that unit words are found in any order and letter case and even without separators, and
// are stored as mass, length, time and force. An unknown unit puts a message into its slot, while
// a first line without the upper-case keyword leaves four empty names; neither fails the read.
TEST(FeLib_AdamsMtxFileReader, unitNamesFromTheFirstLine) {
  struct Case {
    const char* line;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"ADAMSMAT2 kilogram meter second newton", {"KILOGRAM", "METER", "SECOND", "NEWTON"}},
      {"ADAMSMAT2 newton SECOND MILLIMETER megagram",
       {"MEGAGRAM", "MILLIMETER", "SECOND", "NEWTON"}},
      {"ADAMSMAT2(MEGAGRAMMETERSECONDNEWTON)", {"MEGAGRAM", "METER", "SECOND", "NEWTON"}},
      {"ADAMSMAT2 pound inch second newton",
       {"Unit of mass not valid!", "Unit of length not valid!", "SECOND", "NEWTON"}},
      {"ADAMSMAT2",
       {"Unit of mass not valid!", "Unit of length not valid!", "Unit of time not valid!",
        "Unit of force not valid!"}},
      {"adamsmat2 KILOGRAM METER SECOND NEWTON", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    // A count of 1 with one line of names completes the file start, so a file without any block
    // still reads well.
    Read r = readText(std::string(c.line) + "\n1\nnames\n");
    EXPECT_TRUE(r.ok) << c.line;
    EXPECT_EQ(r.content->unitNames, c.units) << c.line;
  }
}

// Checks how many name lines the count makes the reader skip, at four names to a line: 4 skips one
// line and 5 skips two. A count that is zero, negative or absent fails, and so does one that needs
// more lines than the file has, such as 9 with a single name line.
TEST(FeLib_AdamsMtxFileReader, countLineSkipsItsNameLines) {
  const std::string mass = "INVAR1 FULL RORDER 1 1 1 ( E25.17 )\n" + e(12.5) + "\n";
  struct Case {
    std::string afterHeader;
    bool ok;
    double mass;
  };
  const Case cases[] = {
      {"4\nA B C D\n" + mass, true, 12.5}, {"5\nA B C D\nE\n" + mass, true, 12.5},
      {"5\nA B C D\n" + mass, true, 0.0},  // the keyword line is skipped as a name line
      {"3 names\nA B C\n", true, 0.0},     {"0\n" + mass, false, 0.0},
      {"\n" + mass, false, 0.0},           {"-4\n" + mass, false, 0.0},
      {"9\nA B C D\n", false, 0.0},        {"", false, 0.0},
  };
  for (const Case& c : cases) {
    Read r = readText("ADAMSMAT2 KILOGRAM METER SECOND NEWTON\n" + c.afterHeader);
    EXPECT_EQ(r.ok, c.ok) << c.afterHeader;
    // The mass shows whether the block behind the names was reached: 12.5 if it was read, 0 if the
    // skipping swallowed its keyword line.
    EXPECT_EQ(r.content->mass, c.mass) << c.afterHeader;
    // Failures in the file start are reported by the flag alone, without a text.
    EXPECT_EQ(r.errorText, "") << c.afterHeader;
  }
  // An empty file fails as well, but a file that cannot be opened is the case that also leaves a
  // message.
  EXPECT_FALSE(readText("").ok);
  FeLib_AdamsMtxFileReader missing("/nonexistent/body.mtx");
  FeLib_MtxContent content;
  EXPECT_FALSE(missing.readMtxContent(&content));
  EXPECT_EQ(missing.errorText, "ERROR: Could not open file : /nonexistent/body.mtx\n");
}

// Reads the same kinds of matrix in different block layouts and compares them entry by entry. The
// cases cover row and column order, the number of values per line, labelled rows, sparse entries
// and unusual number spellings.
TEST(FeLib_AdamsMtxFileReader, blockLayouts) {
  const std::vector<double> m27 = counting(2, 7);
  std::string corder;  // columns of two values, three to a line at most
  // Each column starts a new line, so column j is a line of its own holding j + 1 and j + 11.
  for (unsigned j = 0; j < 7; ++j) corder += lines({m27[j], m27[7 + j]}, 3);
  struct Case {
    const char* name;
    std::string block;  // an INVAR3 block
    unsigned rows, cols;
    std::vector<double> values;
  };
  // The values are listed row by row whatever the order in the file. Sparse positions count from
  // 1, so the entry for row 3, column 1 lands at index 4 of the 3 x 2 list. A labelled row gives
  // three columns even when five are announced, and 1e-400 underflows to 0 without being refused.
  const Case cases[] = {
      {"rorder 3 3 1 per row",
       "INVAR3 FULL RORDER 2 7 14 ( 3E25.17 )\n" + lines(counting(1, 7), 3) +
           lines({11, 12, 13, 14, 15, 16, 17}, 3),
       2, 7, m27},
      {"X of 5 reads 3 per line",
       "INVAR3 FULL RORDER 2 7 14 ( 5E25.17 )\n" + lines({1, 2, 3, 4, 5, 6, 7}, 3) +
           lines({11, 12, 13, 14, 15, 16, 17}, 3),
       2, 7, m27},
      {"X of 1 reads one per line",
       "INVAR3 FULL RORDER 1 2 2 ( E25.17 )\n" + lines({4, 5}, 1),
       1,
       2,
       {4, 5}},
      {"corder", "INVAR3 FULL CORDER 2 7 14 ( 3E25.17 )\n" + corder, 2, 7, m27},
      {"corder labelled style",
       "INVAR3 FULL CORDER 2 2 4 ( 1X , 3E25.17 )\n" + lines({1, 3}, 3) + lines({2, 4}, 3),
       2,
       2,
       {1, 2, 3, 4}},
      {"labelled rorder keeps three values",
       "INVAR3 FULL RORDER 2 5 10 ( I8 , 3E25.17 )\n" + i8(7) + e(1) + e(2) + e(3) + e(99) + "\n" +
           i8(8) + e(4) + e(5) + e(6) + "\n",
       2,
       3,
       {1, 2, 3, 4, 5, 6}},
      {"sparse, later entry wins, no mirror",
       "INVAR3 SPARSE 3 2 3 ( 2I8 E25.17 )\n" + i8(1) + i8(2) + e(5) + "\n" + i8(3) + i8(1) + e(6) +
           "\n" + i8(1) + i8(2) + e(7) + "\n",
       3,
       2,
       {0, 7, 0, 0, 6, 0}},
      {"sparse without entries", "INVAR3 SPARSE 2 2 0 ( 2I8 E25.17 )\n", 2, 2, {0, 0, 0, 0}},
      {"invar5 one line of X values per row",
       "INVAR5 FULL RORDER 2 4 8 ( 4E16.9 )\n" + std::string("1.0             2.0             "
                                                             "3.0             4.0             \n"
                                                             "5.0             6.0             "
                                                             "7.0             8.0             "
                                                             "ignored\n"),
       2,
       4,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"numbers with signs, padding and exponents",
       "INVAR3 FULL RORDER 1 6 6 ( 3E12.3 )\n"
       "        +2.5      -.5e-3      1e-400\n"
       "    -1.5E+02    \t7           1.0e308\n",
       1,
       6,
       {2.5, -5e-4, 0, -150, 7, 1e308}},
      {"tab tokens and repeated blanks",
       "INVAR3   FULL \t RORDER  1 1 1 (  E25.17  )\n" + e(2.5) + "\n",
       1,
       1,
       {2.5}},
  };
  for (const Case& c : cases) {
    // The extra line after the block is no keyword and must be passed over without an error.
    Read r = readText(header + c.block + "trailing text\n");
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(r.ok) << r.errorText;
    // The test for a prefix picks the slot to look at: slot 4 holds invariant 5, slot 2 holds
    // invariant 3, which the other cases use.
    const bool invar5 = c.block.rfind("INVAR5", 0) == 0;
    const MBM_GeneralDenseMatrix* m = r.content->invariants[invar5 ? 4 : 2].get();
    // Stops the test here, because the lines below dereference the matrix.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numRows, c.rows);
    EXPECT_EQ(m->numCols, c.cols);
    EXPECT_EQ(entries(m), c.values);
  }
}

// Checks what a second block of the same keyword does. A second stiffness replaces the first,
// whereas the 1 x 4 block leaves the earlier 1 x 3 one and the mass moment as they were, and
// neither adds an error text.
TEST(FeLib_AdamsMtxFileReader, massMomentAndReplacedBlocks) {
  const std::string text = std::string(header) + "INVAR1 FULL RORDER 1 1 1 ( E25.17 )\n" + e(3) +
                           "\n" + "INVAR2 FULL RORDER 1 3 3 ( 3E25.17 )\n" + lines({1, 2, 3}, 3) +
                           "INVAR2 FULL RORDER 1 4 4 ( 3E25.17 )\n" + lines({7, 8, 9, 10}, 3) +
                           "GENSTIFF FULL RORDER 1 1 1 ( E25.17 )\n" + e(4) + "\n" +
                           "GENSTIFF FULL RORDER 1 1 1 ( E25.17 )\n" + e(5) + "\n";
  Read r = readText(text);
  ASSERT_TRUE(r.ok) << r.errorText;
  EXPECT_EQ(r.content->mass, 3.0);
  EXPECT_EQ(r.content->firstMassMoment[2], 3.0);  // the 1 x 4 block is dropped
  EXPECT_EQ(entries(r.content->invariants[1].get()), (std::vector<double>{1, 2, 3}));
  // The later of the two stiffness blocks counts, so 5 and not 4.
  EXPECT_EQ(entries(r.content->stiffness.get()), std::vector<double>{5});
  EXPECT_EQ(r.errorText, "");
}

// two nodes, three modes: T(d, node*3 + mode) = 100*node + 10*mode + d, R the negative
std::string modeFile(unsigned tColumns, const std::string& lineEnd) {
  std::string t, rot;
  for (unsigned d = 0; d < 3; ++d) {
    // Column 4 belongs to node 4 / 3 = 1 and mode 4 % 3 = 1, so its entries are 110, 111 and 112.
    auto entry = [d](unsigned c) {
      const unsigned node = c / 3, mode = c % 3;
      return 100.0 * node + 10.0 * mode + d;
    };
    std::vector<double> row, rrow;
    // Only the translations follow tColumns, while the rotations keep six columns, so a value of 5
    // yields a file in which T_MODE alone disagrees with two nodes times three modes.
    for (unsigned c = 0; c < tColumns; ++c) row.push_back(entry(c));
    for (unsigned c = 0; c < 6; ++c) rrow.push_back(-entry(c));
    t += lines(row, 3);
    rot += lines(rrow, 3);
  }
  // The nodes have labels 12 and 30 and the modes numbers 7, 8 and 9, so that labels cannot be
  // mistaken for positions. The entry count of T_MODE is given as 0 although values follow, and
  // the test with six columns expects them to be read all the same.
  std::string text = std::string(header) + "SELNOD FULL RORDER 2 4 8 ( I8 3E25.17 1X )\n" + i8(12) +
                     e(0.5) + e(0) + e(0) + "\n" + i8(30) + e(1.5) + e(0.25) + e(-1) + "\n" +
                     "SELMOD FULL RORDER 3 2 6 ( I8 E25.17 )\n" + i8(7) + e(1.5) + "\n" + i8(8) +
                     e(2.5) + "\n" + i8(9) + e(4) + "\n" + "T_MODE FULL RORDER 3 " +
                     std::to_string(tColumns) + " 0 ( 3E25.17 )\n" + t +
                     "R_MODE FULL RORDER 3 6 18 ( 3E25.17 )\n" + rot;
  std::string out;
  // Swapping the line ends at the very last step keeps the content of both variants identical.
  for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
  return out;
}

// Follows a complete mode set from the file into the shape matrix, the frequencies, the subset and
// the label mapper, once with each kind of line end. A second file with a translation block of the
// wrong width shows the inconsistent case.
TEST(FeLib_AdamsMtxFileReader, modeShapesFromNodeAndModeBlocks) {
  for (const char* lineEnd : {"\n", "\r\n"}) {
    Read r = readText(modeFile(6, lineEnd));
    ASSERT_TRUE(r.ok) << r.errorText;
    EXPECT_EQ(r.errorText, "");
    const FeLib_MtxContent& c = *r.content;
    ASSERT_EQ(c.nodeContainer->nodes.size(), 2u);
    EXPECT_EQ(c.nodeContainer->nodes[1]->label, 30u);
    EXPECT_EQ(c.nodeContainer->nodes[1]->y, 0.25);
    // The file gives coordinates only; six degrees of freedom for each node are what the shape
    // matrix needs.
    EXPECT_EQ(c.nodeContainer->nodes[1]->numActiveDofs, 6);
    ASSERT_NE(c.modes, nullptr);
    ASSERT_NE(c.modes->shapeMatrix, nullptr);
    const MBM_GeneralDenseMatrix& phi = *c.modes->shapeMatrix;
    EXPECT_EQ(phi.numRows, 12u);
    EXPECT_EQ(phi.numCols, 3u);
    for (unsigned node = 0; node < 2; ++node)
      for (unsigned mode = 0; mode < 3; ++mode)
        for (unsigned d = 0; d < 3; ++d) {
          // The same formula as in modeFile, so a mix-up of node, mode or direction shows as a
          // wrong value; the rotations carry the opposite sign to tell them from the translations.
          const double t = 100.0 * node + 10.0 * mode + d;
          EXPECT_EQ(phi.getValue(6 * node + d, mode), t);
          EXPECT_EQ(phi.getValue(6 * node + 3 + d, mode), -t);
        }
    EXPECT_EQ(c.modes->shapeNumbers, (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(c.modes->frequencies->size, 3u);
    EXPECT_EQ(c.modes->frequencies->data[1], 2.5);
    // The lists hold pointers, so the subset must refer to the container's own nodes, in the same
    // order.
    EXPECT_EQ(c.nodeSubset->nodes, c.nodeContainer->nodes);
    // The mapper answers with a position counted from 0, so label 30 of the second node gives 1.
    EXPECT_EQ(c.nodeLabelMapper->getNodeIndex(30), 1);
  }
  Read inconsistent = readText(modeFile(5, "\n"));
  // Sizes that do not match are reported in the text and leave the modes out, but the read as a
  // whole still succeeds.
  EXPECT_TRUE(inconsistent.ok);
  EXPECT_EQ(inconsistent.errorText,
            "AdamsMtxFileReader: size (columns) of block T_MODE inconsistent");
  EXPECT_EQ(inconsistent.content->modes, nullptr);
}

// Checks the error text for damaged blocks, unusable frequencies and sizes that contradict each
// other. The first two fail the read, whereas contradicting sizes just leave a text and no modes.
TEST(FeLib_AdamsMtxFileReader, badFilesGiveTheReaderTexts) {
  // The frequency is left off on purpose, so each case can add its own value, a cut-off one or
  // none.
  const std::string mode1 = "SELMOD FULL RORDER 1 2 2 ( I8 E25.17 )\n" + i8(4);
  const std::string node =
      "SELNOD FULL RORDER 1 4 4 ( I8 3E25.17 1X )\n" + i8(1) + e(0) + e(0) + e(0) + "\n";
  // Both shape blocks have one column, which fits one node with one mode. When the node block is
  // given twice, two nodes need two columns and the same blocks become inconsistent.
  const std::string modes1 = "T_MODE FULL RORDER 3 1 3 ( E25.17 )\n" + lines({1, 2, 3}, 1) +
                             "R_MODE FULL RORDER 3 1 3 ( E25.17 )\n" + lines({1, 2, 3}, 1);
  struct Case {
    const char* name;
    std::string blocks;
    bool ok;
    std::string errorText;
  };
  // Several cases announce sizes that the file cannot back: a 16384 x 16384 sparse block has
  // 268435456 cells but no entries, and is refused, while an empty 200 x 3 block is accepted. The
  // frequency limits follow from omega: 1e308 times 2 pi exceeds the largest double, and 1e-160
  // makes 1/omega^2 overflow.
  const Case cases[] = {
      {"end of file inside a block", "INVAR6 FULL RORDER 2 2 4 ( 3E25.17 )\n" + e(1) + e(0) + "\n",
       false, "INVAR6: error when reading block"},
      {"last line without newline", "INVAR6 FULL RORDER 1 2 2 ( 3E25.17 )\n" + e(1) + e(0), true,
       ""},
      {"short data line", "INVAR7 FULL RORDER 1 3 3 ( 3E25.17 )\n" + e(1) + e(0) + "  0.0\n", false,
       "INVAR7: error when reading block"},
      {"storage word", "GENSTIFF DENSE RORDER 1 1 1 ( E25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"tab is no separator", "GENSTIFF FULL\tRORDER 1 1 1 ( E25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"order word", "GENSTIFF FULL XORDER 1 1 1 ( E25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"two integers", "GENSTIFF FULL RORDER 1 1 ( E25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"no format group", "GENSTIFF FULL RORDER 1 1 1\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"unclosed format group", "GENSTIFF FULL RORDER 1 1 1 ( E25.17\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"field without E", "GENSTIFF FULL RORDER 1 1 1 ( F25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"count of zero", "GENSTIFF FULL RORDER 1 1 1 ( 0E25.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"width of zero", "GENSTIFF FULL RORDER 1 1 1 ( E.17 )\n" + e(1) + "\n", false,
       "GENSTIFF: error when reading block"},
      {"negative rows", "INVAR9 FULL RORDER -3 3 9 ( 3E25.17 )\n", false,
       "INVAR9: error when reading block"},
      {"negative sparse entries", "INVAR9 SPARSE 3 3 -1 ( 2I8 E25.17 )\n", false,
       "INVAR9: error when reading block"},
      {"sparse row 0", "INVAR8 SPARSE 2 2 1 ( 2I8 E25.17 )\n" + i8(0) + i8(1) + e(1) + "\n", false,
       "INVAR8: error when reading block"},
      {"sparse row past the rows",
       "INVAR8 SPARSE 2 2 1 ( 2I8 E25.17 )\n" + i8(3) + i8(1) + e(1) + "\n", false,
       "INVAR8: error when reading block"},
      {"sparse column past the columns",
       "INVAR8 SPARSE 2 2 1 ( 2I8 E25.17 )\n" + i8(1) + i8(3) + e(1) + "\n", false,
       "INVAR8: error when reading block"},
      {"invar5 count above the row length",
       "INVAR5 FULL RORDER 1 2 2 ( 3E25.17 )\n" + lines({1, 2, 3}, 3), false,
       "INVAR5: error when reading block"},
      {"selnod without its three coordinates",
       "SELNOD FULL RORDER 1 3 3 ( I8 2E25.17 1X )\n" + i8(1) + e(0) + e(0) + "\n", false,
       "SELNOD: error when reading block"},
      {"labelled block without values", "SELMOD FULL RORDER 1 1 1 ( I8 E25.17 )\n" + i8(1) + "\n",
       false, "SELMOD: error when reading block"},
      {"more data announced than the file holds",
       "T_MODE FULL RORDER 100000 100000 0 ( 3E25.17 )\n" + e(1) + "\n", false,
       "T_MODE: error when reading block"},
      {"sparse block too large to hold", "T_MODE SPARSE 70000 70000 0 ( 2I8 E25.17 )\n", false,
       "T_MODE: error when reading block"},
      {"sparse block larger than the file's nodes and modes can make it",
       "INVAR1 SPARSE 16384 16384 0 ( 2I8 E25.17 )\n", false, "INVAR1: error when reading block"},
      {"sparse zero block within what the file can make", "INVAR9 SPARSE 200 3 0 ( 2I8 E25.17 )\n",
       true, ""},
      {"invar5 rows far longer than their lines",
       "INVAR5 FULL RORDER 1 100000000 0 ( E25.17 )\n" + e(1) + "\n", false,
       "INVAR5: error when reading block"},
      {"SELMOD ends inside its rows",
       node + "SELMOD FULL RORDER 2 2 4 ( I8 E25.17 )\n" + i8(4) + e(2) + "\n" + i8(5), false,
       "SELMOD: error when reading block"},
      {"SELMOD ends inside a frequency", node + mode1 + e(2).substr(0, 12), false,
       "SELMOD: error when reading block"},
      {"frequency zero", node + mode1 + e(0) + "\n", false,
       "AdamsMtxFileReader: frequency of mode 4 is not positive"},
      {"frequency negative", node + mode1 + e(-2) + "\n" + modes1, false,
       "AdamsMtxFileReader: frequency of mode 4 is not positive"},
      {"frequency too small for 1/omega^2", node + mode1 + e(1e-160) + "\n", false,
       "AdamsMtxFileReader: frequency of mode 4 is out of range"},
      {"frequency too large", node + mode1 + e(1e308) + "\n", false,
       "AdamsMtxFileReader: frequency of mode 4 is out of range"},
      {"repeated SELNOD checked against all nodes", node + node + mode1 + e(2) + "\n" + modes1,
       true, "AdamsMtxFileReader: size (columns) of block T_MODE inconsistent"},
      {"R_MODE rows",
       node + mode1 + e(2) + "\n" + "T_MODE FULL RORDER 3 1 3 ( E25.17 )\n" + lines({1, 2, 3}, 1) +
           "R_MODE FULL RORDER 2 1 2 ( E25.17 )\n" + lines({1, 2}, 1),
       true, "AdamsMtxFileReader: size (rows) of block R_MODE inconsistent"},
  };
  for (const Case& c : cases) {
    Read r = readText(header + c.blocks);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    // a refused block goes on with the file and the line
    const std::string refused = ": error when reading block";
    // Tests whether the expected text ends with the refusal phrase. The length is compared first,
    // since the subtraction would wrap for a shorter text.
    if (c.errorText.size() > refused.size() &&
        c.errorText.compare(c.errorText.size() - refused.size(), refused.size(), refused) == 0) {
      // The rest of the message contains the path of the temporary file, so only the beginning is
      // compared; rfind with position 0 matches nowhere else.
      EXPECT_EQ(r.errorText.rfind(c.errorText + " (file ", 0), 0u) << c.name << ": " << r.errorText;
    } else {
      EXPECT_EQ(r.errorText, c.errorText) << c.name;
    }
    // Whatever went wrong, no partly built mode set may be left in the content.
    if (!c.errorText.empty()) {
      EXPECT_EQ(r.content->modes, nullptr) << c.name;
    }
  }
  // a good mode set for comparison: one node, one mode
  Read good = readText(header + node + mode1 + e(2) + "\n" + modes1);
  // The blocks that the failing cases vary read without a message when put together correctly, so
  // those failures come from the variation itself.
  EXPECT_EQ(good.errorText, "");
  ASSERT_NE(good.content->modes, nullptr);
  // One node and one mode give a single column of six rows, the three translations followed by the
  // three rotations.
  EXPECT_EQ(entries(good.content->modes->shapeMatrix.get()),
            (std::vector<double>{1, 2, 3, 1, 2, 3}));
}

// Checks that counts, labels and values are accepted only in their proper spelling, and that the
// message names the keyword, the file, the line and the offending field or count. A count such as
// 2.0 is refused although its value is whole.
TEST(FeLib_AdamsMtxFileReader, countsAndValuesThatAreNoNumbersAreRefused) {
  const std::string node =
      "SELNOD FULL RORDER 1 4 4 ( I8 3E25.17 1X )\n" + i8(1) + e(0) + e(0) + e(0) + "\n";
  // Builds a block that is correct apart from the row count passed in, so a refusal can come from
  // that count alone.
  const auto invariant = [](const char* keyword, const std::string& rows) {
    return std::string(keyword) + " FULL RORDER " + rows + " 1 1 ( E25.17 )\n" + e(2) + "\n";
  };
  struct Case {
    const char* name;
    std::string blocks;
    const char* keyword;
    int line;
    std::string refusal;
  };
  // The pieces are joined around the text found in the file: for nan they give "the row count
  // <nan> is no whole positive number".
  const std::string rows = "the row count <";
  const std::string positive = "> is no whole positive number";
  const std::string label = "field 1 is no whole number from 0 to 2147483647";
  const std::string noNumber = " is no finite number";
  const Case cases[] = {
      {"INVAR1 rows nan", invariant("INVAR1", "nan"), "INVAR1", 4, rows + "nan" + positive},
      {"INVAR1 rows abc", invariant("INVAR1", "abc"), "INVAR1", 4, rows + "abc" + positive},
      {"INVAR1 rows 0", invariant("INVAR1", "0"), "INVAR1", 4, rows + "0" + positive},
      {"INVAR1 rows 0.5", invariant("INVAR1", "0.5"), "INVAR1", 4, rows + "0.5" + positive},
      {"INVAR2 rows 1e400", invariant("INVAR2", "1e400"), "INVAR2", 4, rows + "1e400" + positive},
      {"INVAR2 rows 2.0", invariant("INVAR2", "2.0"), "INVAR2", 4, rows + "2.0" + positive},
      {"INVAR2 columns 0", "INVAR2 FULL RORDER 1 0 0 ( E25.17 )\n", "INVAR2", 4,
       "the column count <0" + positive},
      {"sparse entries 1.5", "INVAR4 SPARSE 1 1 1.5 ( 2I8 E25.17 )\n", "INVAR4", 4,
       "the entry count <1.5> is no whole number"},
      {"mode number 1e400", node + "SELMOD FULL RORDER 1 2 2 ( I8 E25.17 )\n   1e400" + e(2),
       "SELMOD", 7, label},
      {"node label 1.5",
       "SELNOD FULL RORDER 1 4 4 ( I8 3E25.17 1X )\n     1.5" + e(0) + e(0) + e(0), "SELNOD", 5,
       label},
      {"sparse row 1.0", "INVAR8 SPARSE 2 2 1 ( 2I8 E25.17 )\n     1.0" + i8(1) + e(1) + "\n",
       "INVAR8", 5, "field 1 is no whole number from 1 to 2"},
      {"word for a value", "GENSTIFF FULL RORDER 1 2 2 ( 3E10.3 )\n       abc     1.0e0\n",
       "GENSTIFF", 5, "field 1" + noNumber},
      {"number with a tail", "GENSTIFF FULL RORDER 1 2 2 ( 3E10.3 )\n       1.0    3.0abc\n",
       "GENSTIFF", 5, "field 2" + noNumber},
      {"nan", "INVAR6 FULL CORDER 2 1 2 ( 3E10.3 )\n       1.0       nan\n", "INVAR6", 5,
       "field 2" + noNumber},
      {"beyond the doubles", "INVAR3 FULL RORDER 1 1 1 ( E10.3 )\n     1E999\n", "INVAR3", 5,
       "field 1" + noNumber},
      {"blank field", "INVAR3 FULL RORDER 1 2 2 ( 3E10.3 )\n       1.0          \n", "INVAR3", 5,
       "field 2" + noNumber},
      {"Fortran double exponent", "INVAR3 FULL RORDER 1 1 1 ( E10.3 )\n   1.0D+00\n", "INVAR3", 5,
       "field 1" + noNumber},
      // a block a row short takes the next keyword line as its data
      {"one row short",
       "INVAR3 FULL RORDER 2 1 2 ( E25.17 )\n" + e(1) + "\n" + invariant("GENSTIFF", "1"), "INVAR3",
       6, "field 1" + noNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tvtest::TempDir dir;
    // The path is kept because the expected message contains it, which is why this test does not
    // go through readText.
    const std::string path = dir.write("body.mtx", header + c.blocks);
    FeLib_AdamsMtxFileReader reader(path);
    FeLib_MtxContent content;
    EXPECT_FALSE(reader.readMtxContent(&content));
    // The whole message is compared here, including the closing bracket, and not just its
    // beginning.
    EXPECT_EQ(reader.errorText, std::string(c.keyword) + ": error when reading block (file " +
                                    path + ", line " + std::to_string(c.line) + ": " + c.refusal +
                                    ")");
    // The refused blocks for INVAR1 do carry a value of 2, so a mass of 0 shows that nothing was
    // taken over from them.
    EXPECT_EQ(content.mass, 0.0);
    EXPECT_EQ(content.modes, nullptr);
  }
}

// Feeds the reader 200 texts made of real keyword lines mixed with random bytes. Whether a read
// succeeds does not matter; the test passes if the reader gets through and any shape matrix it
// builds agrees with the nodes.
TEST(FeLib_AdamsMtxFileReader, garbageNeverReadsOrWritesOutOfBounds) {
  // A fixed seed makes the sequence the same on every run, so a failing round can be repeated.
  std::mt19937 random(17);
  // Well-formed keyword lines lead the reader into its different block layouts, where the random
  // bytes then stand in the place of data.
  const std::string keywordLines[] = {
      "SELNOD FULL RORDER 3 4 12 ( I8 3E25.17 1X )\n", "SELMOD FULL RORDER 2 2 4 ( I8 E25.17 )\n",
      "INVAR5 FULL CORDER 4 3 12 ( 3E8.1 )\n", "INVAR9 SPARSE 12 3 5 ( 2I8 E10.3 )\n",
      "T_MODE FULL RORDER 3 6 18 ( 3E9.2 )\n"};
  for (int round = 0; round < 200; ++round) {
    std::string text = header;
    // Gives one to six pieces, each of up to 299 bytes and with a keyword line in front about half
    // of the time.
    const int pieces = 1 + static_cast<int>(random() % 6);
    for (int p = 0; p < pieces; ++p) {
      if (random() % 2) text += keywordLines[random() % 5];
      const int bytes = static_cast<int>(random() % 300);
      for (int b = 0; b < bytes; ++b) {
        // mostly digits, blanks and line ends, so that fields are often numbers
        const char pool[] = "0123456789 -+.E\n\r\t(),x";
        // Three out of four bytes come from the pool, the rest from the full range of 256 values.
        // The - 1 leaves out the terminating zero of the literal.
        text +=
            random() % 4 ? pool[random() % (sizeof pool - 1)] : static_cast<char>(random() % 256);
      }
    }
    Read r = readText(text);
    // Random text may or may not produce modes, so the size rule of six rows for each node is
    // checked only when a shape matrix exists.
    if (r.content->modes && r.content->modes->shapeMatrix) {
      EXPECT_EQ(r.content->modes->shapeMatrix->numRows, 6 * r.content->nodeContainer->nodes.size());
    }
  }
}

}  // namespace
