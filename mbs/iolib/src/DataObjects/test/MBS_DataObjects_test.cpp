/*
 * Checks how parameters, splines and step functions are built from blocks, what values they return
 * and which error texts they leave. Most tests fill a block in memory and construct the object
 * with a null model, so the object's own errorString holds the messages; the first test goes
 * through a whole model build instead. Several tests then re-read an object from a bad block and
 * compare values before and after, with numbers chosen so that old and new data give different
 * results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IO_DataModelBlock.h"
#include "MBS_DataObject.h"
#include "MBS_InternalModel.h"
#include "MBS_ModelTestFiles.h"
#include "MBS_Parameter.h"
#include "MBS_Spline_1D.h"
#include "MBS_StepFunction.h"

namespace {

// A "DataObject" block built in memory, closing on line 10, of a model in the folder.
IO_DataModelBlock dataBlock(const std::string& subName,
                            std::initializer_list<std::pair<const char*, std::string>> keys,
                            const std::string& folder = "/tmp") {
  // The 10 is the line number that reappears in kHeader, so the two must be changed together.
  IO_DataModelBlock block("DataObject", "uuid-1", "Data_1", 10, folder);
  block.setSubName(subName);
  for (const auto& key : keys) block.addKeyValue(key.first, key.second);
  return block;
}

const char* const kHeader = "In Block <DataObject> prior to line number 10:\n";

// The closing line feed belongs to the reader's own text; the status of a built model is expected
// to carry one more.
std::string missingKey(const std::string& key) {
  return "ERROR: Key <" + key + "> not found in read list of keys! Please check your input file!\n";
}

}  // namespace

TEST(MBS_DataObjects, ParameterFromTheBuildAndItsMessages) {
  MBS_TestModel built(
      "DataObject Parameter\nLabel = Speed\nVisualizationID = 1\nInitialValue = 2.5\n"
      "EndDataObject\n"
      "DataObject Parameter\nLabel = Broken\nVisualizationID = 2\nEndDataObject\n");
  // The second block lacks InitialValue and its EndDataObject is the ninth line of the text, which
  // is the number expected in the status below.
  MBS_InternalModel* model = built.internal();
  ASSERT_TRUE(model);
  ASSERT_EQ(model->getNumOfDataObjects(), 2u);
  // The label was given as "Speed", so this also covers a lookup that ignores case.
  MBS_DataObject* speed = model->getDataObjectByLabel("speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->getClassName(), "MBS_Parameter");
  EXPECT_EQ(speed->getValue(), 2.5);
  // A block that fails still takes its place: the count stays 2 and its slot is null, so code
  // walking dataObjects must expect null entries.
  EXPECT_EQ(model->dataObjects[1], nullptr);
  EXPECT_EQ(built.status(),
            "In Block <DataObject> prior to line number 9:\n" + missingKey("InitialValue") + "\n");
}

TEST(MBS_DataObjects, InlineSplines) {
  struct Case {
    const char* label;
    std::string numPoints, x, y;
    std::string error;  // after the block header
  };
  const Case cases[] = {
      {"fourPoints", "4", "0, 1, 2, 3", "0, 1, 4, 9", ""},
      {"twoPoints", "2", "0, 1", "0, 1",
       "ERROR in function FL_XYCubicAkimaSpline::setNewXAndYData. Minimum number of data points "
       "is 3!"},
      // a count beyond the texts fails in the reader and never sizes a buffer
      {"hugeCount", "4000000000", "0, 1, 2", "0, 1, 2", "?"},
      {"countAboveTheData", "5", "0, 1, 2, 3", "0, 1, 4, 9", "?"},
  };
  // Each block also names a file that does not exist. Were the path used although inline points
  // are given, the text about a missing file would break the comparisons for the first two cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IO_DataModelBlock block =
        dataBlock("Spline_1D", {{"NumDataPts", c.numPoints},
                                {"XData", c.x},
                                {"YData", c.y},
                                {"PathToSplineData", "/nonexistent/never/read.txt"}});
    MBS_Spline_1D spline(&block, nullptr);
    if (c.error.empty()) {
      EXPECT_EQ(spline.errorString, "");
      ASSERT_NE(spline.function, nullptr);
      // Both arguments are given points, where an interpolating spline must return the given y
      // whatever slopes it chose between them.
      EXPECT_DOUBLE_EQ(spline.getValue(2.0), 4.0);
      EXPECT_DOUBLE_EQ(spline.getValue(1.0), 1.0);
    } else if (c.error == "?") {
      // For "?" the wording is left open: the text must start with the block header and contain an
      // error somewhere after it.
      EXPECT_EQ(spline.errorString.rfind(kHeader, 0), 0u) << spline.errorString;
      EXPECT_NE(spline.errorString.find("ERROR"), std::string::npos);
    } else {
      EXPECT_EQ(spline.errorString, kHeader + c.error);
    }
  }
}

TEST(MBS_DataObjects, SplineFromATableFile) {
  MBS_TestDir dir;
  // The table has Windows line ends, one header line and a third column that is not selected, so
  // all three must be coped with to get the points (0, 10) and (2, 30).
  dir.write("table.txt", "x y z\r\n0 10 5\r\n2 30 7\r\n");
  // '\' separators read like '/'
  std::string path = dir.file("table.txt");
  // Only the last separator is swapped, which leaves a path with both kinds in it.
  path[path.rfind('/')] = '\\';
  IO_DataModelBlock block = dataBlock("Spline_1D", {{"PathToSplineData", path},
                                                    {"NumberOfHeaderLines", "1"},
                                                    {"ColumnXData", "0"},
                                                    {"ColumnYData", "1"}});
  MBS_Spline_1D spline(&block, nullptr);
  EXPECT_EQ(spline.errorString, "");
  // two rows: the straight line through them, also outside
  EXPECT_DOUBLE_EQ(spline.getValue(1.0), 20.0);
  // The slope is (30 - 10) / (2 - 0) = 10, so x = 4 gives 10 + 4 * 10 = 50. Two rows are enough
  // for a table, unlike two inline points.
  EXPECT_DOUBLE_EQ(spline.getValue(4.0), 50.0);
  EXPECT_DOUBLE_EQ(spline.getFirstDerivative(1.0), 10.0);

  IO_DataModelBlock missing = dataBlock("Spline_1D", {{"PathToSplineData", dir.file("no.txt")},
                                                      {"NumberOfHeaderLines", "1"},
                                                      {"ColumnXData", "0"},
                                                      {"ColumnYData", "1"}});
  MBS_Spline_1D noFile(&missing, nullptr);
  // Unlike the other failures, a file that is not found is reported without the block header in
  // front.
  EXPECT_EQ(noFile.errorString,
            "File " + dir.file("no.txt") +
                " not found.\nERROR in MBS_Spline_1D: files containing spline data does not "
                "exist!");
  EXPECT_EQ(noFile.function, nullptr);

  // With neither a path nor a point count there is no source for the points, and the object must
  // say so instead of staying silently empty.
  IO_DataModelBlock neither = dataBlock("Spline_1D", {});
  MBS_Spline_1D undefined(&neither, nullptr);
  EXPECT_EQ(
      undefined.errorString,
      std::string(kHeader) + "ERROR in MBS_Spline_1D: Either define PathToSpline or NumDataPts!");
}

TEST(MBS_DataObjects, TableFileBesideTheModel) {
  // the working directory holds another table of the same name, which is not read
  MBS_TestDir model, elsewhere;
  model.write("table.txt", "0 1\n1 3\n");
  elsewhere.write("table.txt", "0 100\n1 300\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is changed just around the two
  // constructors, which do the reading, and put back before the results are checked.
  std::filesystem::current_path(elsewhere.path);
  const auto fileBlock = [&model](const std::string& path) {
    return dataBlock("Spline_1D",
                     {{"PathToSplineData", path},
                      {"NumberOfHeaderLines", "0"},
                      {"ColumnXData", "0"},
                      {"ColumnYData", "1"}},
                     model.path);
  };
  IO_DataModelBlock relative = fileBlock("table.txt");
  MBS_Spline_1D spline(&relative, nullptr);
  // The expected message shows this path joined to the model folder with forward slashes, so a
  // backslash in a relative path is converted too.
  IO_DataModelBlock absent = fileBlock("sub\\absent.txt");
  MBS_Spline_1D missing(&absent, nullptr);
  std::filesystem::current_path(previous);
  EXPECT_EQ(spline.errorString, "");
  // Halfway between 1 and 3 is 2; the table in the working directory would have given 200.
  EXPECT_DOUBLE_EQ(spline.getValue(0.5), 2.0);
  EXPECT_EQ(missing.errorString,
            "File " + model.path +
                "/sub/absent.txt not found.\nERROR in MBS_Spline_1D: files containing spline "
                "data does not exist!");
  EXPECT_EQ(missing.function, nullptr);
}

TEST(MBS_DataObjects, RefusedSplinePoints) {
  MBS_TestDir dir;
  const std::string problem = "ERROR in MBS_Spline_1D: Spline <Data_1> ";
  const std::string rising = "needs x values that increase from point to point (point ";
  struct Case {
    const char* what;
    std::string x, y;   // inline points, or a table file's text when y is empty
    std::string error;  // after the block header
  };
  const std::string table = dir.file("table.txt");
  // The point number in the message counts from 1 and names the later point of the offending pair:
  // in 0, 1, 1, 2 the third point repeats the second, while in 3, 2, 1, 0 the second already
  // falls.
  const Case cases[] = {
      {"equal x", "0, 1, 1, 2", "0, 1, 2, 3", problem + rising + "3)!"},
      {"falling x", "0, 2, 1, 3", "0, 1, 2, 3", problem + rising + "3)!"},
      {"descending x", "3, 2, 1, 0", "0, 1, 2, 3", problem + rising + "2)!"},
      {"nan in XData", "0, nan, 2, 3", "0, 1, 2, 3", "ERROR: In definition of key <XData>"},
      {"word in YData", "0, 1, 2, 3", "0, 1, abc, 3", "ERROR: In definition of key <YData>"},
      {"table with equal x", "0 0\n1 1\n1 2\n", "", problem + rising + "3)!"},
      {"table with falling x", "% x y\n0 0\n2 1\n1 2\n", "", problem + rising + "3)!"},
      {"table with nan", "0 0\n1 nan\n", "",
       "ERROR in line number 2 while reading file " + table +
           ".\nValue in column 2 is no finite number.\n"},
      {"table with a word", "0 0\nabc 1\n", "",
       "ERROR in line number 2 while reading file " + table +
           ".\nValue in column 1 is no finite number.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty y marks a table case. Each such case overwrites the same file, so the block must be
    // read before the next round begins.
    const bool file = c.y.empty();
    if (file) dir.write("table.txt", c.x);
    IO_DataModelBlock block =
        file ? dataBlock("Spline_1D", {{"PathToSplineData", table},
                                       {"NumberOfHeaderLines", c.x[0] == '%' ? "1" : "0"},
                                       {"ColumnXData", "0"},
                                       {"ColumnYData", "1"}})
             : dataBlock("Spline_1D", {{"NumDataPts", "4"}, {"XData", c.x}, {"YData", c.y}});
    MBS_Spline_1D spline(&block, nullptr);
    EXPECT_EQ(spline.errorString.rfind(kHeader, 0), 0u) << spline.errorString;
    EXPECT_NE(spline.errorString.find(c.error), std::string::npos) << spline.errorString;
    // no points are kept: nothing is evaluated from them
    if (spline.function != nullptr) {
      // A refused inline spline may still have a function object, but without points it must
      // return 0.0.
      EXPECT_EQ(spline.getValue(0.5), 0.0);
    }
  }
  // a re-read with falling points keeps the spline as it was
  IO_DataModelBlock good =
      dataBlock("Spline_1D", {{"NumDataPts", "3"}, {"XData", "0, 1, 2"}, {"YData", "0, 1, 2"}});
  MBS_Spline_1D spline(&good, nullptr);
  // The third point falls back from 2 to 1. Had these points been taken over, the check at 1.5
  // would no longer be backed by the line y = x of the good block.
  IO_DataModelBlock falling =
      dataBlock("Spline_1D", {{"NumDataPts", "3"}, {"XData", "0, 2, 1"}, {"YData", "0, 1, 2"}});
  spline.modifyModelElement(&falling);
  EXPECT_EQ(spline.errorString, kHeader + problem + rising + "3)!");
  EXPECT_DOUBLE_EQ(spline.getValue(1.5), 1.5);
}

TEST(MBS_DataObjects, StepFunctionModes) {
  struct Case {
    const char* mode;  // null: no key
    double atMiddle;
  };
  // from 1 to 3 between 0 and 2; a smooth step is half way at the middle
  const Case cases[] = {{nullptr, 3.0}, {"polynomial", 2.0}, {"cosine", 2.0}, {"Polynomial", 3.0}};
  // The middle x = 1 tells the modes apart: a smooth step gives (1 + 3) / 2 = 2, a hard one has
  // already jumped to 3 at x = 0. "Polynomial" with a capital letter counts as hard, so mode names
  // are case-sensitive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode ? c.mode : "(none)");
    IO_DataModelBlock block = dataBlock(
        "StepFunction", {{"Begin", "0"}, {"InitialValue", "1"}, {"End", "2"}, {"FinalValue", "3"}});
    if (c.mode) block.addKeyValue("Mode", c.mode);
    MBS_StepFunction step(&block, nullptr);
    EXPECT_EQ(step.errorString, "");
    EXPECT_DOUBLE_EQ(step.getValue(-1.0), 1.0);
    EXPECT_NEAR(step.getValue(1.0), c.atMiddle, 1e-12);
    EXPECT_DOUBLE_EQ(step.getValue(5.0), 3.0);
  }
}

TEST(MBS_DataObjects, FailedRereadKeepsTheOldFunction) {
  IO_DataModelBlock block = dataBlock(
      "StepFunction", {{"Begin", "0"}, {"InitialValue", "1"}, {"End", "2"}, {"FinalValue", "3"}});
  MBS_StepFunction step(&block, nullptr);
  // Comparing the pointer shows that the very same function object survived, not an equal one
  // built again.
  const FL_1DFunction* before = step.function;
  IO_DataModelBlock noBegin =
      dataBlock("StepFunction", {{"InitialValue", "5"}, {"End", "2"}, {"FinalValue", "6"}});
  step.modifyModelElement(&noBegin);
  EXPECT_EQ(step.function, before);
  EXPECT_EQ(step.errorString, kHeader + missingKey("Begin"));
  // The old final value is 3 and the refused block says 6, so a partial takeover of its keys would
  // show here.
  EXPECT_DOUBLE_EQ(step.getValue(5.0), 3.0);

  IO_DataModelBlock good = dataBlock(
      "StepFunction", {{"Begin", "0"}, {"InitialValue", "5"}, {"End", "2"}, {"FinalValue", "6"}});
  // A failed re-read must not block later ones: a complete block replaces the step.
  step.modifyModelElement(&good);
  EXPECT_DOUBLE_EQ(step.getValue(5.0), 6.0);

  IO_DataModelBlock points =
      dataBlock("Spline_1D", {{"NumDataPts", "3"}, {"XData", "0, 1, 2"}, {"YData", "0, 1, 2"}});
  MBS_Spline_1D spline(&points, nullptr);
  IO_DataModelBlock tooFew =
      dataBlock("Spline_1D", {{"NumDataPts", "2"}, {"XData", "0, 1"}, {"YData", "5, 5"}});
  // The refused points form a flat line at 5, so 1.5 at x = 1.5 can come from the old points
  // alone.
  spline.modifyModelElement(&tooFew);
  EXPECT_DOUBLE_EQ(spline.getValue(1.5), 1.5);
  EXPECT_NE(spline.errorString, "");

  // too few new points keep the old ones; the spline's text reaches the object
  MBS_Spline_1D fresh(&points, nullptr);
  const double x[2] = {0, 1}, y[2] = {7, 7};
  // This call bypasses the block, which is why the expected text has no block header.
  fresh.setNewXAndYData(2, x, y);
  EXPECT_DOUBLE_EQ(fresh.getValue(1.5), 1.5);
  EXPECT_EQ(fresh.errorString,
            "ERROR in function FL_XYCubicAkimaSpline::setNewXAndYData. Minimum number of data "
            "points is 3!");
}
