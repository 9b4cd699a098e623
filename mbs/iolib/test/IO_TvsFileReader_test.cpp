/*
 * Runs small model texts through the file reader and compares the blocks and error texts it
 * stored. A table pairs each text with its expected result; the main test writes every entry to a
 * temporary directory twice, with LF and with CRLF, and passes the finished reader to a shared
 * comparison. The other tests cover unreadable paths, very long lines, and the base reader's path
 * splitting and line tests. All reading happens in the constructor, so results are inspected right
 * after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IO_TestTempDir.h"
#include "IO_TvsFileReader.h"

using namespace std::string_literals;

namespace {

// Expected state of one block that an end line has closed; a block still open when the reading
// stops is not listed.
struct ExpectedBlock {
  // The header is cut at a space but not at a tab, so "Simulation\tDynamic x" has the type
  // "Simulation\tDynamic" and the subName "x". A lone word such as "Body" leaves both empty.
  std::string type;
  std::string subName;
  // Taken from Label or from a name key such as BodyName. In the table's Body R, Label comes first
  // and gives byLabel, and the BodyName after it remains an ordinary pair.
  std::string name;
  // Identifier as text, from uuid or a key such as BodyID; the first match wins, so BodyID = 1
  // followed by BodyID = 2 gives 1 and leaves 2 in pairs. The key has to suit the block type:
  // BodyID in a Solver block is an ordinary pair.
  std::string uuid;
  uint32_t line;
  // Version given by an earlier Header block, or undef before there is one. A Header block itself
  // stays at undef, even the third one, which follows version 1.0.
  std::string fileVersion;
  // Remaining keys in file order. Repeated keys stay separate, as with Mass = 2.5 and Mass = 7,
  // which a map could not express.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string error;
};

struct Case {
  const char* label;
  // A std::string and not a C string, because one case contains a zero byte.
  std::string content;
  std::vector<ExpectedBlock> blocks;
  // Complete error text of the reader, empty on success. Blocks closed before the error are still
  // expected in blocks.
  std::string readerError;
};

// This text belongs to the Header block that lacks the key; the reader's own error text stays
// empty.
std::string missingFileVersion() {
  return "ERROR: Key <FileVersion> not found in read list of keys! Please check your input file!\n";
}

// The number depends on the final line feed: five lines that end in one give 6, since the empty
// rest behind it counts, while two lines without one give 2.
std::string endOfBlock(int line) {
  return "ERROR: Could not find end of block. Error in line number " + std::to_string(line) + "\n";
}

const std::vector<Case>& cases() {
  // Built on the first call and shared afterwards. The s suffix in the binary case keeps the bytes
  // behind the embedded zero, where a plain literal would end when converted to a string.
  static const std::vector<Case> all = {
      {"empty file", "", {}, ""},
      {"comment lines only", "% first\n\n   \t\n  % indented\n", {}, ""},
      {"key lines, values and comments",
       "% written by hand\n"
       "Body Rigid_EulerParameter_PAI\n"
       "  BodyName = wheel\n"
       "BodyID = 12\n"
       "\tMass =\t2.5  % kg\n"
       "Formula = a=b % c\n"
       "a line without equals sign\n"
       "% Comment = 1\n"
       "\n"
       "Ke%y = 3\n"
       "Mass = 7\n"
       "EndBody",
       {{"Body",
         "Rigid_EulerParameter_PAI",
         "wheel",
         "12",
         12,
         "undef",
         {{"Mass", "2.5"}, {"Formula", "a=b"}, {"Ke%y", "3"}, {"Mass", "7"}},
         ""}},
       ""},
      {"header forms",
       "Force  Generic % remark\nEndForce\n"
       "Body\nBodyName = b\nEndBody\n"
       "  Simulation\tDynamic x  \nEnd\n",
       {{"Force", "Generic", "", "", 2, "undef", {}, ""},
        {"", "", "", "", 5, "undef", {{"BodyName", "b"}}, ""},
        {"Simulation\tDynamic", "x", "", "", 7, "undef", {}, ""}},
       ""},
      {"name and identifier keys per type",
       "Body R\nLabel = byLabel\nBodyName = byName\nBodyID = 1\nBodyID = 2\nEndBody\n"
       "Measure Translational\nMeasureID = 3\nMeasureName = m\nEndMeasure\n"
       "DataObject Spline_1D\nLabel  = spline\nVisualizationID = 4\nPath = s.txt\nEndDataObject\n"
       "Force Generic\nForceID = 5\nuuid = 6\nLabel = f\nEndForce\n"
       "Constraint Generic\nuuid = 7\nConstraintID = 8\nEndConstraint\n"
       "Actor A\nActorID = 9\nActorName = a\nEndActor\n"
       "Solver HHT\nLabel = s\nuuid = 10\nBodyID = 11\nEndSolver\n",
       {{"Body", "R", "byLabel", "1", 6, "undef", {{"BodyName", "byName"}, {"BodyID", "2"}}, ""},
        {"Measure", "Translational", "m", "3", 10, "undef", {}, ""},
        {"DataObject", "Spline_1D", "spline", "4", 15, "undef", {{"Path", "s.txt"}}, ""},
        {"Force", "Generic", "f", "5", 20, "undef", {{"uuid", "6"}}, ""},
        {"Constraint", "Generic", "", "7", 24, "undef", {{"ConstraintID", "8"}}, ""},
        {"Actor", "A", "", "9", 28, "undef", {{"ActorName", "a"}}, ""},
        {"Solver", "HHT", "s", "10", 33, "undef", {{"BodyID", "11"}}, ""}},
       ""},
      {"file versions",
       "Header talveroHeader\n% only a comment\nEndHeader\n"
       "Body A\nEndBody\n"
       "Header second\nFileVersion = 1.0\nEndHeader\n"
       "Body B\nEndBody\n"
       "Header third\nFileVersion = 2.0 % new\nEndHeader\n"
       "Force C\nEndForce\n",
       {{"Header", "talveroHeader", "", "", 3, "undef", {}, missingFileVersion()},
        {"Body", "A", "", "", 5, "undef", {}, ""},
        {"Header", "second", "", "", 8, "undef", {{"FileVersion", "1.0"}}, ""},
        {"Body", "B", "", "", 10, "1.0", {}, ""},
        {"Header", "third", "", "", 13, "undef", {{"FileVersion", "2.0"}}, ""},
        {"Force", "C", "", "", 15, "2.0", {}, ""}},
       ""},
      {"key End closes the block",
       "DataObject StepFunction\nLabel = step\nEnd = 3\nBegin = 1\nEndDataObject\n",
       {{"DataObject", "StepFunction", "step", "", 3, "undef", {}, ""},
        {"Begin", "= 1", "", "", 5, "undef", {}, ""}},
       ""},
      // the second closing line opens a block of empty type, which must not take the next
      // block's header
      {"closing line twice",
       "Body R\nBodyID = 1\nEndBody\nEndBody\nForce F\nForceID = 2\nEndForce\n",
       {{"Body", "R", "", "1", 3, "undef", {}, ""}},
       "ERROR: Block <EndBody> has no end line: line number 5 reads as the header of block "
       "<Force F>!\n"},
      // a lost end line: the header of the next block stops the reading; "Body" without a
      // sub-name, an unknown type and a line with "=" read as before
      {"header inside a block",
       "Body R\nBodyID = 1\nBody\nMeasure % x\nOther thing\nForce F = 2\n"
       "\tConstraint  Generic % revolute\nConstraintID = 3\nEndConstraint\n",
       {},
       "ERROR: Block <Body R> has no end line: line number 7 reads as the header of block "
       "<Constraint  Generic % revolute>!\n"},
      {"key lines before any header",
       "Mass = 1\nK = 2\nEnd\n",
       {{"Mass", "= 1", "", "", 3, "undef", {{"K", "2"}}, ""}},
       ""},
      {"unclosed last block",
       "Body A\nBodyID = 1\nEndBody\nForce B\nForceID = 2\n",
       {{"Body", "A", "", "1", 3, "undef", {}, ""}},
       endOfBlock(6)},
      {"unclosed block without final line feed", "Force B\nForceID = 2", {}, endOfBlock(2)},
      {"binary bytes stay in values",
       "Body A\nK = a\0b\xff\n\xff\xfe = 1\nEndBody\n"s,
       {{"Body", "A", "", "", 4, "undef", {{"K", "a\0b\xff"s}, {"\xff\xfe", "1"}}, ""}},
       ""},
  };
  return all;
}

class IO_TvsFileReaderTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, which could not write its files
  // without a directory.
  void SetUp() override { ASSERT_FALSE(temp.path.empty()); }

  IO_TestTempDir temp;
};

// The ASSERT lines leave only this helper, so the calling loop goes on with its next text. They
// come first because the lines after them use the model pointer and index its blocks.
void expectBlocks(const IO_TvsFileReader& reader, const Case& c, const std::string& directory,
                  const std::string& context) {
  IO_DataModel* model = reader.getDataModel();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->getNumOfBlocks(), static_cast<int32_t>(c.blocks.size())) << context;
  for (std::size_t i = 0; i < c.blocks.size(); ++i) {
    const ExpectedBlock& e = c.blocks[i];
    const IO_DataModelBlock* b = model->getBlock(static_cast<uint32_t>(i));
    std::string where = context + ", block " + std::to_string(i);
    EXPECT_EQ(b->blockType, e.type) << where;
    EXPECT_EQ(b->subName, e.subName) << where;
    EXPECT_EQ(b->name, e.name) << where;
    EXPECT_EQ(b->uuid, e.uuid) << where;
    EXPECT_EQ(b->lineNumber, e.line) << where;
    EXPECT_EQ(b->fileVersion, e.fileVersion) << where;
    EXPECT_EQ(b->directory, directory) << where;
    EXPECT_EQ(b->errorString, e.error) << where;
    EXPECT_EQ(b->numOfKeys, static_cast<int32_t>(e.pairs.size())) << where;
    // Keys and values are stored as two parallel arrays; joined by index, one comparison covers
    // pairing, order and repeats.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t k = 0; k < b->keys.size(); ++k) pairs.emplace_back(b->keys[k], b->values[k]);
    EXPECT_EQ(pairs, e.pairs) << where;
    // The model also keeps the types in an array of its own, which has to run parallel to the
    // blocks.
    EXPECT_EQ(model->blockTypes[i], e.type) << where;
  }
}

}  // namespace

TEST_F(IO_TvsFileReaderTest, BlocksOfSmallFiles) {
  for (const Case& c : cases()) {
    // a file written on Windows reads exactly as the same file with LF
    std::string crlf;
    // Both branches yield a std::string, so a zero byte is appended like any other character.
    for (char ch : c.content) crlf += ch == '\n' ? "\r\n"s : std::string(1, ch);
    for (const std::string& content : {c.content, crlf}) {
      std::string context = std::string(c.label) + (content == c.content ? " (LF)" : " (CRLF)");
      std::string path = temp.write("model.tvs", content);
      IO_TvsFileReader reader(path);
      EXPECT_EQ(reader.errorText, c.readerError) << context;
      EXPECT_EQ(reader.isErrorOccured(), !c.readerError.empty()) << context;
      // The file is closed once the constructor returns, after an error as well.
      EXPECT_FALSE(reader.isOpen) << context;
      expectBlocks(reader, c, temp.path, context);
    }
  }
}

TEST_F(IO_TvsFileReaderTest, ReaderAndDataModel) {
  // Only the last dot starts the extension, so the model name keeps its ".v2".
  std::string path = temp.write("car.v2.tvs", "Body A\nBodyID = 1\nEndBody\n");
  IO_TvsFileReader reader(path);
  EXPECT_EQ(reader.getClassName(), "IO_TvsFileReader");
  EXPECT_EQ(reader.commentMarker, "%");
  EXPECT_EQ(reader.endOfBlockMarker, "End");
  EXPECT_EQ(reader.getModelName(), "car.v2");
  EXPECT_EQ(reader.getModelDirectory(), temp.path);
  IO_DataModel* model = reader.getDataModel();
  EXPECT_EQ(model->getModelName(), "car.v2");
  EXPECT_EQ(model->getModelDirectory(), temp.path);
  ASSERT_EQ(model->getNumOfBlocksOfType("Body"), 1);
  // block errors name the closing line
  IO_DataModelBlock* body = model->getFirstBlockOfType("Body");
  double mass = 0.0;
  // A missing key is not fatal: the message is collected in the block and read back below.
  body->getValue("Mass", &mass);
  EXPECT_EQ(body->getErrorString(),
            "In Block <Body> prior to line number 3:\n"
            "ERROR: Key <Mass> not found in read list of keys! Please check your input file!\n");
}

// A failed read still leaves an empty data model, whose name and directory come from the path
// alone.
TEST_F(IO_TvsFileReaderTest, MissingFileGivesEmptyModel) {
  std::string path = temp.file("absent/model.tvs");
  IO_TvsFileReader reader(path);
  EXPECT_EQ(reader.errorText, "ERROR: Could not open file : " + path + "\n");
  EXPECT_FALSE(reader.isOpen);
  ASSERT_NE(reader.getDataModel(), nullptr);
  EXPECT_EQ(reader.getDataModel()->getNumOfBlocks(), 0);
  EXPECT_EQ(reader.getDataModel()->getModelName(), "model");
  EXPECT_EQ(reader.getDataModel()->getModelDirectory(), temp.path + "/absent");

  // a directory opens on Linux, but reading it fails
  IO_TvsFileReader onDirectory(temp.path);
  // The text in parentheses is the system's own message for the failed read.
  EXPECT_EQ(onDirectory.errorText,
            "ERROR: Could not read file : " + temp.path + " (Is a directory)\n");
  EXPECT_FALSE(onDirectory.isOpen);
  EXPECT_EQ(onDirectory.getDataModel()->getNumOfBlocks(), 0);
}

// Lines of two million characters have to arrive whole. A line cut into pieces would shorten the
// value or move the closing line away from 4; the second long line has no equals sign and adds no
// pair.
TEST_F(IO_TvsFileReaderTest, HugeLine) {
  std::string value(2000000, 'x');
  std::string path = temp.write("big.tvs", "Body A\nK = " + value + "\n" + value + "\nEndBody\n");
  IO_TvsFileReader reader(path);
  EXPECT_FALSE(reader.isErrorOccured());
  ASSERT_EQ(reader.getDataModel()->getNumOfBlocks(), 1);
  IO_DataModelBlock* block = reader.getDataModel()->getBlock(0);
  ASSERT_EQ(block->numOfKeys, 1);
  EXPECT_EQ(block->values[0], value);
  EXPECT_EQ(block->lineNumber, 4u);
}

// The last slash of either kind splits the path, and backslashes come out as slashes. A dot counts
// only behind that slash, so "/x.d/model" keeps the name "model". A file directly under the root
// gets an empty directory, like a bare file name.
TEST(IO_BlockTypeFileReader, ModelNameAndDirectoryFromPath) {
  struct PathCase {
    const char* path;
    const char* name;
    const char* directory;
  };
  const PathCase paths[] = {
      {"/x/y/m.tvs", "m", "/x/y"},
      {"C:\\models\\car.tvs", "car", "C:/models"},
      {"a\\b/c.tvs", "c", "a/b"},
      {"m.tvs", "m", ""},
      {"/x/m.v2.tvs", "m.v2", "/x"},
      {"/x.d/model", "model", "/x.d"},
      {"model", "model", ""},
      {"/m.tvs", "m", ""},
      {"/x/", "", "/x"},
  };
  for (const PathCase& p : paths) {
    IO_BlockTypeFileReader reader(p.path);
    EXPECT_EQ(reader.getClassName(), "IO_BlockTypeFileReader");
    EXPECT_EQ(reader.modelName, p.name) << p.path;
    EXPECT_EQ(reader.modelDirectory, p.directory) << p.path;
    EXPECT_EQ(reader.getDataModel()->modelName, p.name) << p.path;
    EXPECT_EQ(reader.getDataModel()->modelDirectory, p.directory) << p.path;
  }
}

// The tests look at currentLine as it stands: an empty line counts as a comment, and both markers
// match only at the first character, so "Ending = 2" is an end line and " End" is not.
TEST(IO_BlockTypeFileReader, LineTests) {
  IO_BlockTypeFileReader reader("unused.tvs");
  reader.commentMarker = "%";
  reader.endOfBlockMarker = "End";
  struct LineCase {
    const char* line;
    bool comment;
    bool end;
  };
  const LineCase lines[] = {{"", true, false},       {"% x = 1", true, false},
                            {"a % b", false, false}, {"EndBody", false, true},
                            {"End", false, true},    {"Ending = 2", false, true},
                            {" End", false, false},  {"x = End", false, false}};
  for (const LineCase& l : lines) {
    reader.currentLine = l.line;
    EXPECT_EQ(reader.isCommentLine(), l.comment) << l.line;
    EXPECT_EQ(reader.isEndOfBlockLine(), l.end) << l.line;
  }
  // No search here can return 99, so the 0 below proves that the position was written for an empty
  // pattern.
  std::size_t position = 99;
  EXPECT_TRUE(IO_BlockTypeFileReader::findSubstring("abc", "", &position));
  EXPECT_EQ(position, 0u);
  EXPECT_TRUE(IO_BlockTypeFileReader::findSubstring("abcbc", "bc", &position));
  EXPECT_EQ(position, 1u);
  // A failed search leaves the position at 1 from the call before.
  EXPECT_FALSE(IO_BlockTypeFileReader::findSubstring("ab", "abc", &position));
  EXPECT_EQ(position, 1u);
}
