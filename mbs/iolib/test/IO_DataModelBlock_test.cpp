#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IO_DataModel.h"
#include "IO_DataModelBlock.h"
#include "IO_TestTempDir.h"

namespace {

std::string missingKey(const std::string& key) {
  return "ERROR: Key <" + key + "> not found in read list of keys! Please check your input file!\n";
}

std::string invalidRequest(const std::string& key, const std::string& type) {
  return "ERROR: In definition of key <" + key + ">: \n" + "Supplied input for getValue <" + type +
         "> not valid! Check program code!\n" + "\n";
}

std::string conversion(const std::string& key, const std::string& text, const std::string& type) {
  return "ERROR: In definition of key <" + key + ">: \n" + "Not able to convert < " + text +
         "> to " + type + " value!\n\n" + "\n";
}

std::string argumentCount(const std::string& key, const std::string& count,
                          const std::string& element, const std::string& value) {
  return "ERROR: In definition of key <" + key + ">: \n" + "Wrong number of arguments in (" +
         count + " " + element + " parameters required)!\n" + "Please check <" + value +
         "> for typos! Delimiter: <, >\n";
}

// A block holding the one pair K = value.
IO_DataModelBlock blockWith(const std::string& value) {
  IO_DataModelBlock block("Body", "id", "name", "/models");
  block.addKeyValue("K", value);
  return block;
}

}  // namespace

TEST(IO_DataModelBlock, ConstructionAndCopy) {
  IO_DataModelBlock memory("Measure", "noUUID", "x_loc", "");
  EXPECT_EQ(memory.getClassName(), "IO_DataModelBlock");
  EXPECT_EQ(memory.numOfKeys, 0);
  EXPECT_EQ(memory.lineNumber, 0u);
  EXPECT_EQ(memory.fileVersion, "undef");
  EXPECT_TRUE(memory.subName.empty());
  EXPECT_FALSE(memory.isErrorOccured());

  IO_DataModelBlock read("Body", "7", "wheel", 42, "/m");
  read.setSubName("Rigid_EulerParameter_PAI");
  read.addKeyValue("Mass", "1");
  read.getValue("Missing", static_cast<bool*>(nullptr));
  IO_DataModelBlock copy(read);
  EXPECT_EQ(copy.blockType, "Body");
  EXPECT_EQ(copy.uuid, "7");
  EXPECT_EQ(copy.name, "wheel");
  EXPECT_EQ(copy.lineNumber, 42u);
  EXPECT_EQ(copy.directory, "/m");
  EXPECT_EQ(copy.subName, "Rigid_EulerParameter_PAI");
  EXPECT_EQ(copy.numOfKeys, 1);
  EXPECT_EQ(copy.errorString, read.errorString);
  EXPECT_EQ(copy.currentKey, "Missing");
}

TEST(IO_DataModelBlock, KeysAreOrderedExactAndDuplicated) {
  IO_DataModelBlock block("Body", "", "", "");
  block.addKeyValue("Mass", "1");
  block.addKeyValue("Mass", "2");
  block.addKeyValue("Inertia", "3");
  EXPECT_EQ(block.numOfKeys, 3);
  EXPECT_EQ(block.keys, (std::vector<std::string>{"Mass", "Mass", "Inertia"}));
  EXPECT_TRUE(block.hasKey("Mass"));
  EXPECT_FALSE(block.hasKey("mass"));
  EXPECT_FALSE(block.hasKey("Mass "));

  // readers and setValue use the first equal key
  double mass = 0.0;
  block.getValue("Mass", &mass);
  EXPECT_EQ(mass, 1.0);
  block.setValue("Mass", "5");
  block.setValue("Absent", "9");
  EXPECT_EQ(block.values, (std::vector<std::string>{"5", "2", "3"}));
  EXPECT_EQ(block.numOfKeys, 3);
  EXPECT_FALSE(block.isErrorOccured());
}

TEST(IO_DataModelBlock, ErrorStringPrefixAndAccumulation) {
  IO_DataModelBlock block("Body", "1", "b", 12, "");
  EXPECT_EQ(block.getErrorString(), "In Block <Body> prior to line number 12:\n");
  double mass = 3.0;
  block.getValue("Mass", &mass);
  EXPECT_EQ(mass, 3.0);
  EXPECT_TRUE(block.isErrorOccured());
  EXPECT_EQ(block.getErrorString(),
            "In Block <Body> prior to line number 12:\n" + missingKey("Mass"));
  // every failed read appends again, in call order
  bool flag = false;
  block.getValue("Mass", &mass);
  block.getValue("Active", &flag);
  EXPECT_EQ(block.errorString, missingKey("Mass") + missingKey("Mass") + missingKey("Active"));
  EXPECT_EQ(block.currentKey, "Active");
}

TEST(IO_DataModelBlock, MissingKeyLeavesEveryOutput) {
  IO_DataModelBlock block("Force", "", "", "");
  block.addKeyValue("Other", "1");
  bool flag = true;
  int32_t integer = 4;
  uint32_t pair[2] = {5, 6};
  double numbers[3] = {1, 2, 3};
  std::string text = "keep";
  std::vector<std::string> texts = {"a", "b"};
  block.getValue("A", &flag);
  block.getValue("B", &integer);
  block.getValue("C", pair, IO_UNSIGNED_INT_ARRAY_2);
  block.getValue("D", numbers, IO_DOUBLE_VECTOR_3);
  block.getValue("E", numbers, 3u);
  block.getValue("F", &text, IO_FILE_PATH);
  block.getValue("G", &texts);
  EXPECT_TRUE(flag);
  EXPECT_EQ(integer, 4);
  EXPECT_EQ(pair[0], 5u);
  EXPECT_EQ(pair[1], 6u);
  EXPECT_EQ(numbers[2], 3.0);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(block.errorString, missingKey("A") + missingKey("B") + missingKey("C") +
                                   missingKey("D") + missingKey("E") + missingKey("F") +
                                   missingKey("G"));
}

TEST(IO_DataModelBlock, InvalidRequests) {
  // the invalid request is reported before the key is looked for
  IO_DataModelBlock block = blockWith("1");
  block.getValue("K", static_cast<bool*>(nullptr));
  block.getValue("Absent", static_cast<int32_t*>(nullptr));
  block.getValue("K", static_cast<uint32_t*>(nullptr));
  block.getValue("K", static_cast<uint32_t*>(nullptr), IO_UNSIGNED_INT_ARRAY_2);
  block.getValue("K", static_cast<double*>(nullptr), IO_DOUBLE_MATRIX_3X3);
  block.getValue("K", static_cast<double*>(nullptr), 4u);
  block.getValue("K", static_cast<std::string*>(nullptr));
  block.getValue("K", static_cast<std::vector<std::string>*>(nullptr));
  EXPECT_EQ(block.errorString, invalidRequest("K", "bool") + invalidRequest("Absent", "int") +
                                   invalidRequest("K", "unsigned int") +
                                   invalidRequest("K", "unsigned-int-array length 2") +
                                   invalidRequest("K", "double matrix 3x3") +
                                   invalidRequest("K", "undef") + invalidRequest("K", "string") +
                                   invalidRequest("K", "undef"));

  // codes a reader does not take, with their names
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {{1, "bool"},
                        {2, "int"},
                        {3, "int-array length 2"},
                        {4, "int-array length 3"},
                        {5, "unsigned int"},
                        {7, "unsigned-int-array length 3"},
                        {9, "string"},
                        {10, "undef"},
                        {15, "undef"},
                        {16, "undef"},
                        {0, "undef"},
                        {17, "undef"}};
  for (const Case& c : cases) {
    IO_DataModelBlock numbers = blockWith("1");
    double value[9] = {-1};
    numbers.getValue("K", value, static_cast<IO_ValueType>(c.code));
    EXPECT_EQ(numbers.errorString, invalidRequest("K", c.name)) << c.code;
    EXPECT_EQ(value[0], -1.0);
  }
  IO_DataModelBlock others = blockWith("1");
  uint32_t unsignedValue = 0;
  std::string text;
  double array[1];
  others.getValue("K", &unsignedValue, IO_UNSIGNED_INT_ARRAY_3);
  others.getValue("K", &unsignedValue, IO_DOUBLE);
  others.getValue("K", &text, IO_DOUBLE_VECTOR_4);
  others.getValue("K", array, 0u);
  EXPECT_EQ(others.errorString,
            invalidRequest("K", "unsigned-int-array length 3") + invalidRequest("K", "double") +
                invalidRequest("K", "double vector length 4") + invalidRequest("K", "undef"));
  EXPECT_EQ(unsignedValue, 0u);
  EXPECT_TRUE(text.empty());
}

TEST(IO_DataModelBlock, YesNoFlag) {
  struct Case {
    const char* value;
    bool ok;
    bool result;
    const char* failedText;
  };
  const Case cases[] = {{"yes", true, true, ""},        {"Yes", true, true, ""},
                        {"YES", true, true, ""},        {"no", true, false, ""},
                        {"NO", true, false, ""},        {"y", false, false, "y"},
                        {"TRUE", false, false, "true"}, {"1", false, false, "1"},
                        {"", false, false, ""},         {" Yes", false, false, " yes"}};
  for (const Case& c : cases) {
    for (bool before : {false, true}) {
      IO_DataModelBlock block = blockWith(c.value);
      bool flag = before;
      block.getValue("K", &flag);
      EXPECT_EQ(flag, c.ok ? c.result : before) << c.value;
      EXPECT_EQ(block.errorString, c.ok ? "" : conversion("K", c.failedText, "bool")) << c.value;
    }
  }
}

TEST(IO_DataModelBlock, Integers) {
  // signed: the output holds what the conversion produced, also on failure
  struct Case {
    const char* value;
    bool ok;
    int32_t result;
  };
  const Case signedCases[] = {{"-3", true, -3},
                              {" 12", true, 12},
                              {"2.5", false, 2},
                              {"7 ", false, 7},
                              {"abc", false, 0},
                              {"", false, 99},
                              {"2147483647", true, 2147483647}};
  for (const Case& c : signedCases) {
    IO_DataModelBlock block = blockWith(c.value);
    int32_t value = 99;
    block.getValue("K", &value);
    EXPECT_EQ(value, c.result) << c.value;
    EXPECT_EQ(block.errorString, c.ok ? "" : conversion("K", c.value, "int")) << c.value;
  }
  IO_DataModelBlock tooLarge = blockWith("99999999999");
  int32_t large = 0;
  tooLarge.getValue("K", &large);
  EXPECT_EQ(tooLarge.errorString, conversion("K", "99999999999", "int"));

  // non-negative: the output is untouched on failure
  const Case unsignedCases[] = {{"4", true, 4},     {"0", true, 0},  {"-3", false, 99},
                                {"2.5", false, 99}, {"", false, 99}, {"x", false, 99}};
  for (const Case& c : unsignedCases) {
    IO_DataModelBlock block = blockWith(c.value);
    uint32_t value = 99;
    block.getValue("K", &value);
    EXPECT_EQ(value, static_cast<uint32_t>(c.result)) << c.value;
    EXPECT_EQ(block.errorString, c.ok ? "" : conversion("K", c.value, "unsigned int")) << c.value;
  }
}

TEST(IO_DataModelBlock, PairOfNonNegativeIntegers) {
  struct Case {
    const char* value;
    uint32_t first;
    uint32_t second;
    std::string error;
  };
  const Case cases[] = {
      {"3, 7", 3, 7, ""},
      {" 3 ,\t7 ", 3, 7, ""},
      {"3", 8, 9, argumentCount("K", "2", "unsigned int", "3")},
      {"1,2,3", 8, 9, argumentCount("K", "2", "unsigned int", "1,2,3")},
      {"-1, 4", 8, 4, conversion("K", "-1", "unsigned int")},
      {"a,", 8, 9, conversion("K", "a", "unsigned int") + conversion("K", "", "unsigned int")},
  };
  for (const Case& c : cases) {
    IO_DataModelBlock block = blockWith(c.value);
    uint32_t pair[2] = {8, 9};
    block.getValue("K", pair, IO_UNSIGNED_INT_ARRAY_2);
    EXPECT_EQ(pair[0], c.first) << c.value;
    EXPECT_EQ(pair[1], c.second) << c.value;
    EXPECT_EQ(block.errorString, c.error) << c.value;
  }
}

TEST(IO_DataModelBlock, Numbers) {
  // count 0 means the code form, otherwise the count form; unlisted outputs stay at -7
  struct Case {
    IO_ValueType type;
    uint32_t count;
    const char* value;
    std::vector<double> expected;
    std::string error;
  };
  const double u = -7.0;
  const Case cases[] = {
      {IO_DOUBLE, 0, "1.5", {1.5, u}, ""},
      {IO_DOUBLE, 0, "  -2e3", {-2000.0, u}, ""},
      {IO_DOUBLE, 0, "1.5 ", {1.5, u}, conversion("K", "1.5 ", "double")},
      {IO_DOUBLE, 0, "1,5", {1.0, u}, conversion("K", "1,5", "double")},
      {IO_DOUBLE, 0, "abc", {0.0, u}, conversion("K", "abc", "double")},
      {IO_DOUBLE, 0, "", {u, u}, conversion("K", "", "double")},
      {IO_DOUBLE_VECTOR_2, 0, "1,2", {1, 2, u}, ""},
      {IO_DOUBLE_VECTOR_3, 0, "1, 2 ,\t3", {1, 2, 3, u}, ""},
      {IO_DOUBLE_VECTOR_3, 0, "1,2", {u, u, u}, argumentCount("K", "3", "double", "1,2")},
      {IO_DOUBLE_VECTOR_3,
       0,
       "1,2,3,4",
       {u, u, u, u},
       argumentCount("K", "3", "double", "1,2,3,4")},
      {IO_DOUBLE_VECTOR_3, 0, "1,,3", {1, u, 3}, conversion("K", "", "double")},
      {IO_DOUBLE_VECTOR_3,
       0,
       "1,x,3 y",
       {1, u, u},
       conversion("K", "x", "double") + conversion("K", "3 y", "double")},
      {IO_DOUBLE_VECTOR_4, 0, "1,2,3,4", {1, 2, 3, 4, u}, ""},
      {IO_DOUBLE_MATRIX_3X3, 0, "1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
      {IO_DOUBLE_MATRIX_3X3, 0, "1,2,3", {u, u, u}, argumentCount("K", "9", "double", "1,2,3")},
      {IO_DOUBLE, 5, "5,4,3,2,1", {5, 4, 3, 2, 1, u}, ""},
      {IO_DOUBLE, 5, "5,4", {u, u}, argumentCount("K", "5", "double", "5,4")},
      {IO_DOUBLE, 1, "2.5", {2.5, u}, ""},
      {IO_DOUBLE, 1, "2.5x", {2.5, u}, conversion("K", "2.5x", "double")},
  };
  for (const Case& c : cases) {
    IO_DataModelBlock block = blockWith(c.value);
    std::vector<double> out(c.expected.size(), u);
    if (c.count == 0)
      block.getValue("K", out.data(), c.type);
    else
      block.getValue("K", out.data(), c.count);
    EXPECT_EQ(out, c.expected) << c.value;
    EXPECT_EQ(block.errorString, c.error) << c.value;
  }
}

TEST(IO_DataModelBlock, SolverReadersOfDoublesAndUnsignedIntegers) {
  // one double from the whole text; a failed conversion keeps the output
  const struct {
    const char* value;
    double expected;
    std::string error;
  } doubles[] = {
      {"1e-6", 1.0E-6, ""},
      {"-0.25", -0.25, ""},
      {"1e-6x", -7.0, conversion("K", "1e-6x", "double")},
      {"1.5,2", -7.0, conversion("K", "1.5,2", "double")},
      {"", -7.0, conversion("K", "", "double")},
  };
  for (const auto& c : doubles) {
    IO_DataModelBlock block = blockWith(c.value);
    double out = -7.0;
    block.getDoubleValue("K", &out);
    EXPECT_EQ(out, c.expected) << c.value;
    EXPECT_EQ(block.errorString, c.error) << c.value;
    EXPECT_EQ(block.currentKey, "K");
  }

  // codes 5 and 6; failing entries keep their values
  const struct {
    IO_ValueType type;
    const char* value;
    uint32_t first;
    uint32_t second;
    std::string error;
  } unsignedCases[] = {
      {IO_UNSIGNED_INT, "12", 12, 9, ""},
      {IO_UNSIGNED_INT, "-3", 8, 9, conversion("K", "-3", "unsigned int")},
      {IO_UNSIGNED_INT_ARRAY_2, "3, 4", 3, 4, ""},
      {IO_UNSIGNED_INT_ARRAY_2, "3", 8, 9, argumentCount("K", "2", "unsigned int", "3")},
      {IO_UNSIGNED_INT_ARRAY_2, "3,4,5", 8, 9, argumentCount("K", "2", "unsigned int", "3,4,5")},
      {IO_UNSIGNED_INT_ARRAY_2, "3,-4", 3, 9, conversion("K", "-4", "unsigned int")},
      {IO_DOUBLE, "3", 8, 9, invalidRequest("K", "double")},
  };
  for (const auto& c : unsignedCases) {
    IO_DataModelBlock block = blockWith(c.value);
    uint32_t out[2] = {8, 9};
    block.getValueByType("K", out, c.type);
    EXPECT_EQ(out[0], c.first) << c.value;
    EXPECT_EQ(out[1], c.second) << c.value;
    EXPECT_EQ(block.errorString, c.error) << c.value;
  }

  // missing key and missing output
  IO_DataModelBlock block = blockWith("1");
  double out = -7.0;
  uint32_t count = 8;
  block.getDoubleValue("Alpha", &out);
  block.getValueByType("MaxNumberOfIterations", &count, IO_UNSIGNED_INT);
  block.getDoubleValue("K", nullptr);
  EXPECT_EQ(out, -7.0);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(block.errorString, missingKey("Alpha") + missingKey("MaxNumberOfIterations") +
                                   invalidRequest("K", "double"));
}

TEST(IO_DataModelBlock, TextAndFilePath) {
  IO_DataModelBlock block("Force", "", "", "/models/car");
  block.addKeyValue("Text", " as  written ");
  block.addKeyValue("Relative", "tables/spline.txt");
  block.addKeyValue("Windows", "tables\\spline.txt");
  std::string text;
  block.getValue("Text", &text);
  EXPECT_EQ(text, " as  written ");

  // a relative path is joined to the block directory without a test
  block.getValue("Relative", &text, IO_FILE_PATH);
  EXPECT_EQ(text, "/models/car/tables/spline.txt");
  block.getValue("Windows", &text, IO_FILE_PATH);
  EXPECT_EQ(text, "/models/car/tables/spline.txt");

  // an absolute path is returned unchanged
  IO_TestTempDir temp;
  std::string existing = temp.write("spline.txt", "1 2\n");
  block.addKeyValue("Existing", existing);
  block.getValue("Existing", &text, IO_FILE_PATH);
  EXPECT_EQ(text, existing);
  // without a directory (a model named without one) a relative path stays relative, never "/..."
  IO_DataModelBlock noDirectory("Force", "", "", "");
  noDirectory.addKeyValue("P", "beam.mtx");
  noDirectory.getValue("P", &text, IO_FILE_PATH);
  EXPECT_EQ(text, "beam.mtx");

  IO_DataModelBlock windowsDirectory("Force", "", "", "C:\\models");
  windowsDirectory.addKeyValue("P", "missing_file_xyz.txt");
  windowsDirectory.getValue("P", &text, IO_FILE_PATH);
  EXPECT_EQ(text, "C:/models/missing_file_xyz.txt");
  EXPECT_FALSE(block.isErrorOccured());
  EXPECT_FALSE(windowsDirectory.isErrorOccured());
}

TEST(IO_DataModelBlock, PairOfTexts) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
    bool ok;
  };
  const Case cases[] = {{"3, 7", {"3", "7"}, true},
                        {"\tBody_1 ,0 ", {"Body_1", "0"}, true},
                        {",", {"", ""}, true},
                        {"3", {"", "3"}, false},
                        {"1, 2 ,3", {"1", "2", "3"}, false}};
  for (const Case& c : cases) {
    IO_DataModelBlock block = blockWith(c.value);
    std::vector<std::string> texts = {"old"};
    block.getValue("K", &texts);
    EXPECT_EQ(texts, c.expected) << c.value;
    EXPECT_EQ(block.errorString, c.ok ? "" : argumentCount("K", "2", "string", c.value)) << c.value;
  }
}

TEST(IO_DataModel, BlocksByType) {
  IO_DataModel model("car", "/models");
  EXPECT_EQ(model.getClassName(), "IO_DataModel");
  EXPECT_EQ(model.getModelName(), "car");
  EXPECT_EQ(model.getModelDirectory(), "/models");
  model.addBlock(nullptr);
  EXPECT_EQ(model.getNumOfBlocks(), 0);
  EXPECT_TRUE(model.blockTypes.empty());

  IO_DataModelBlock* body1 = new IO_DataModelBlock("Body", "1", "b1", "");
  body1->setSubName("Rigid");
  IO_DataModelBlock* force = new IO_DataModelBlock("Force", "9", "f", "");
  IO_DataModelBlock* body2 = new IO_DataModelBlock("Body", "2", "b2", "");
  IO_DataModelBlock* untyped = new IO_DataModelBlock("", "", "", "");
  model.addBlock(body1);
  model.addBlock(force);
  model.addBlock(body2);
  model.addBlock(untyped);
  EXPECT_EQ(model.numOfBlocks, 4);
  EXPECT_EQ(model.blockTypes, (std::vector<std::string>{"Body", "Force", "Body", ""}));

  EXPECT_EQ(model.getNumOfBlocksOfType("Body"), 2);
  EXPECT_EQ(model.getNumOfBlocksOfType("body"), 0);
  EXPECT_EQ(model.getNumOfBlocksOfType(""), 1);
  EXPECT_EQ(model.getBlockOfType("Body", 0), body1);
  EXPECT_EQ(model.getBlockOfType("Body", 1), body2);
  EXPECT_EQ(model.getBlockOfType("Body", 2), nullptr);
  EXPECT_EQ(model.getBlockOfType("", 0), untyped);
  EXPECT_EQ(model.getFirstBlockOfType("Body"), body1);
  EXPECT_EQ(model.getFirstBlockOfType("Force"), force);
  EXPECT_EQ(model.getFirstBlockOfType("Measure"), nullptr);
  EXPECT_EQ(model.getFirstBlockOfType("Body "), nullptr);
  EXPECT_EQ(model.getBlock(3), untyped);
  EXPECT_EQ(model.getBlock(4), nullptr);

  // the lists keep the texts the block had when it was added
  body1->blockType = "Changed";
  EXPECT_EQ(model.blockTypes[0], "Body");
  EXPECT_EQ(model.getFirstBlockOfType("Body"), body1);
  EXPECT_EQ(model.getFirstBlockOfType("Changed"), nullptr);

  // released blocks leave in order and the data model empty, usable again
  std::vector<std::unique_ptr<IO_DataModelBlock>> released = model.releaseBlocks();
  ASSERT_EQ(released.size(), 4u);
  EXPECT_EQ(released[0].get(), body1);
  EXPECT_EQ(released[3].get(), untyped);
  EXPECT_EQ(model.getNumOfBlocks(), 0);
  EXPECT_TRUE(model.blockTypes.empty());
  EXPECT_EQ(model.getBlock(0), nullptr);
  EXPECT_EQ(model.getFirstBlockOfType("Force"), nullptr);
  model.addBlock(released[1].release());
  EXPECT_EQ(model.getFirstBlockOfType("Force"), force);
  EXPECT_EQ(model.numOfBlocks, 1);
}

// Every key asked for, present or not and read or only tested, counts as used; the others are
// named once each, in file order.
TEST(IO_DataModelBlock, UnusedKeysAreNamedOnce) {
  IO_DataModelBlock block("Force", "f", "", 7, "/models");
  block.setSubName("GenericForce");
  for (const char* key : {"Read", "Tested", "Spare", "Typo", "Spare"}) block.addKeyValue(key, "1");
  double value = 0.0;
  block.getValue("Read", &value);
  block.hasKey("Tested");
  block.hasKey("Missing");
  EXPECT_EQ(block.getUnusedKeyWarnings(),
            "WARNING: Key <Spare> of block <Force GenericForce> before line 7 is not used! Please "
            "check your input file!\n"
            "WARNING: Key <Typo> of block <Force GenericForce> before line 7 is not used! Please "
            "check your input file!\n");
  block.getValue("Spare", &value, IO_DOUBLE_VECTOR_3);  // even a failed read uses the key
  block.hasKey("Typo");
  EXPECT_EQ(block.getUnusedKeyWarnings(), "");
  // a pair added after its key was asked for, and a copy, keep what was asked
  block.addKeyValue("Missing", "2");
  block.addKeyValue("Read", "3");
  block.addKeyValue("Late", "4");
  const IO_DataModelBlock copy(block);
  const std::string late = "WARNING: Key <Late> of block <Force GenericForce> before line 7 is not "
                           "used! Please check your input file!\n";
  EXPECT_EQ(block.getUnusedKeyWarnings(), late);
  EXPECT_EQ(copy.getUnusedKeyWarnings(), late);
}

// Keys asked for before their pairs exist are told apart exactly: no prefix, extension or
// other key of a block that was asked for marks a later pair as asked.
TEST(IO_DataModelBlock, KeysAskedBeforeTheirPairsMatchExactly) {
  IO_DataModelBlock block("Force", "f", "", 3, "");
  const std::string longKey(100, 'k');
  for (const std::string& key : std::vector<std::string>{"Mis", "Missing2", "", longKey, "Mis"})
    EXPECT_FALSE(block.hasKey(key));
  for (const std::string& key :
       std::vector<std::string>{"Missing", "Mis", "", longKey, "Missing2x", longKey + "k"})
    block.addKeyValue(key, "1");
  std::string expected;
  for (const std::string& key : {std::string("Missing"), std::string("Missing2x"), longKey + "k"})
    expected += "WARNING: Key <" + key +
                "> of block <Force> before line 3 is not used! Please check your input file!\n";
  EXPECT_EQ(block.getUnusedKeyWarnings(), expected);
}
