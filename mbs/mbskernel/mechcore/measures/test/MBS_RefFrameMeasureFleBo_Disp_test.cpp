/*
 * Checks a displacement measure for one component of a point on a modal body: a rigid part from
 * the body's frame plus the mode shapes, read from a text file, times the modal coordinates. The
 * fixture puts a small modal body into the bench's model, resizes the state vectors and writes a
 * valid file; keys() and make() then build a measure from it. The file is read during
 * construction, so a test has to write its own files before calling make(). Refusals show up in
 * errorString, which the tests compare as text.
 */
#include "MBS_RefFrameMeasureFleBo_Disp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MBS_MeasureTestBench.h"
#include "MBS_RefFrameMeasureRiBo_YDisp.h"

using measure_test::MeasureBench;
using measure_test::measureBlock;
using measure_test::Row;
using measure_test::rowsAgree;

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

const char* missingKey = "> not found in read list of keys! Please check your input file!\n";

// A body with modal coordinates as far as the measure sees it: index, counts, initial frame
// and its shared state.
class ModalTestBody : public MBS_Body {
 public:
  ModalTestBody(MBS_Model* model, unsigned index, unsigned modes)
      : MBS_Body(nullptr, model, index, modes) {
    // initial frame at (0.5, -1, 2), turned by 60 degrees about (1, 1, 1)/sqrt(3)
    const double s = std::sin(M_PI / 6) / std::sqrt(3.0);
    // The half angle of 30 degrees gives p = (0.8660, 0.2887, 0.2887, 0.2887), a unit quadruple
    // since 0.75 + 3 * 0.0833 = 1. Positions come first, then the Euler parameters.
    const double x[7] = {0.5, -1.0, 2.0, std::cos(M_PI / 6), s, s, s};
    for (unsigned i = 0; i < 7; ++i) initialPositions.data[i] = x[i];
    updateFrameFromState();
    commons = new MBS_BodyCommons(this);
  }
  ~ModalTestBody() override { delete commons; }
  std::string getClassName() const override { return "ModalTestBody"; }
  bool isRigidBody() const override { return false; }
};

// One rigid body "1" and a modal body "4" with two modes; the mode-shape file lies in the
// model's folder.
class FlexibleMeasure : public ::testing::Test {
 protected:
  FlexibleMeasure() : bench(measure_test::bodyBlock("1", "1, 2, 3", "1, 0, 0, 0, 1, 0, 0, 0, 1")) {
    // The index 1 passed in must equal the body's place in model->bodies, and the identifier
    // pushed next must sit at the same place, so that id "4" in BodyIDs leads to this body.
    bench.model->bodies.push_back(new ModalTestBody(bench.model, 1, 2));
    bench.model->bodyIdentifiers.push_back("4");
    // The bench sized its vectors for the rigid body alone. This recounts the coordinates and
    // gives the modal body its 7 + 2 entries, so it has to follow the insertion of the body.
    bench.rebuildVectors();
    // Rows are the components x, y, z and columns the modes, so component Y uses 0.3 and 0.4.
    bench.built.dir.write("shapes.mat", "3 2\n0.1 -0.2\n0.3 0.4\n-0.5 0.6\n");
  }

  Keys keys(const std::string& coordinate, const std::string& file = "shapes.mat",
            const std::string& offset = "no") const {
    // ModeShapeFile has to stay last in the list, because RefusedBlocks removes it with pop_back.
    // The id 0 names no body of the bench.
    return {{"BodyIDs", "4, 0"},
            {"MeasureCoordinate", coordinate},
            {"MeasureLocation_Body1", "0.7, -0.4, 2.5"},
            {"MeasureLocation_Body2", "0.2, 0.1, -0.3"},
            {"UseInitialValueAsOffset", offset},
            {"ModeShapeFile", file}};
  }

  std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp> make(const Keys& k) {
    // The fixture keeps the block alive beyond this call; when the vector grows, moving the
    // unique_ptrs does not change the blocks' addresses. The folder passed here is the one a
    // relative file name is resolved against.
    blocks.push_back(measureBlock("FlexTranslational", k, bench.built.dir.path));
    return std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp>(
        new MBS_RefFrameMeasureFleBo_Disp(blocks.back().get(), bench.model));
  }

  MeasureBench bench;
  std::vector<std::unique_ptr<IO_DataModelBlock>> blocks;
};

}  // namespace

TEST_F(FlexibleMeasure, RigidMotionPlusUnrotatedModalTerm) {
  std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp> m = make(keys("Y"));
  ASSERT_EQ(m->errorString, "");
  EXPECT_EQ(m->coordinate, 1);
  EXPECT_EQ(m->value, 0.0);
  EXPECT_EQ(m->derivativeLevel, 0);
  // the rigid measure of the same point and component
  blocks.push_back(measureBlock("Translational", keys("Y")));
  MBS_RefFrameMeasureRiBo_YDisp rigid(blocks.back().get(), bench.model);
  ASSERT_EQ(rigid.errorString, "");

  // modal coordinates zero: the rigid value, -0.5 at the initial state
  EXPECT_NEAR(bench.evaluate(m.get()), -0.5, 1e-14);
  for (unsigned seed : {51u, 52u}) {
    bench.setRandomState(seed);
    const double* eta = bench.q.flexibleViews[1]->data;
    // value = rigid value + Phi(1, :) eta, the modal term not rotated
    EXPECT_NEAR(bench.evaluate(m.get()), bench.evaluate(&rigid) + 0.3 * eta[0] + 0.4 * eta[1],
                1e-13);
    EXPECT_TRUE(
        rowsAgree(bench.row(m.get(), Row::q, 1), bench.numericValueRow(m.get(), &bench.q, 1)));
    // Moving the frame along global y shifts the value one to one and the other two directions
    // leave it, hence the exact (0, 1, 0); the last two columns are the file's row for Y as it
    // stands.
    const std::vector<double> row = bench.row(m.get(), Row::q, 1);
    EXPECT_EQ(std::vector<double>(row.begin(), row.begin() + 3), std::vector<double>({0, 1, 0}));
    EXPECT_EQ(std::vector<double>(row.begin() + 7, row.end()), std::vector<double>({0.3, 0.4}));
    // the rows by qd, qdd and the rate row are zeros, also for a buffer that held other values
    for (Row zeroRow : {Row::qd, Row::qdd, Row::qdT})
      EXPECT_EQ(bench.row(m.get(), zeroRow, 1), std::vector<double>(9, 0.0));
    EXPECT_EQ(bench.row(m.get(), Row::q, 0), std::vector<double>(7, 0.0));
  }
}

TEST_F(FlexibleMeasure, InitialValueAsOffset) {
  std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp> m = make(keys("Y", "shapes.mat", "yes"));
  ASSERT_EQ(m->errorString, "");
  // -0.4 - 0.1 = -0.5, location 1 minus location 2 in y; the modal coordinates start at zero and
  // add nothing.
  EXPECT_DOUBLE_EQ(m->offset, -0.5);
  EXPECT_NEAR(bench.evaluate(m.get()), 0.0, 1e-14);
}

TEST_F(FlexibleMeasure, BackslashesInTheFilePath) {
  bench.built.dir.write("shapes_z.mat", "3 3\n0 0 0\n0 0 0\n1 2 3\n");
  std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp> m = make(keys("Z", ".\\shapes_z.mat"));
  ASSERT_EQ(m->errorString, "");
  // Three columns are accepted for a body with two modes; the surplus column has no modal
  // coordinate to go with it.
  EXPECT_EQ(m->modeShapes.numCols, 3u);
  bench.q.flexibleViews[1]->data[1] = 1.0;
  // 2.5 + 0.3 = 2.8 is the rigid z value; the second modal coordinate at 1.0 adds the entry 2 from
  // the file's third row "1 2 3".
  EXPECT_NEAR(bench.evaluate(m.get()), 2.8 + 2.0, 1e-14);
}

TEST_F(FlexibleMeasure, RefusedBlocks) {
  bench.built.dir.write("two_rows.mat", "2 2\n1 2\n3 4\n");
  bench.built.dir.write("one_mode.mat", "3 1\n1\n2\n3\n");
  // files whose text is no 3 x 2 matrix
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"row_short.mat", "3 2\n0.1 -0.2\n0.3 0.4\n"},
      {"header_larger.mat", "4 2\n0.1 -0.2\n0.3 0.4\n-0.5 0.6\n"},
      {"extra_values.mat", "3 2\n0.1 -0.2\n0.3 0.4\n-0.5 0.6\n0.7\n"},
      {"word.mat", "3 2\n0.1 -0.2\n0.3 abc\n-0.5 0.6\n"},
      {"nan.mat", "3 2\n0.1 -0.2\n0.3 0.4\nnan 0.6\n"},
      {"huge.mat", "3 2\n0.1 -0.2\n0.3 0.4\n-0.5 1e400\n"},
      {"half_rows.mat", "3.5 2\n0.1 -0.2\n0.3 0.4\n-0.5 0.6\n"},
      {"zero_columns.mat", "3 0\n"},
  };
  for (const auto& file : broken) bench.built.dir.write(file.first, file.second);
  const std::string counts = "> has a row or column count that is no whole positive number!\n";
  // The number appended counts values from 1 after the header, row by row: abc is value 4, nan
  // value 5, and 1e400, beyond the range of a double, value 6.
  const std::string value = "> holds a value that is no finite number (value ";
  const std::string head = "In Block <Measure> prior to line number 0:\n";
  const std::string path = bench.built.dir.path + "/";
  struct Case {
    Keys keys;
    std::string message;
  };
  // The texts are compared whole, so a refused block has to report one finding and no more:
  // header_larger.mat, for example, gives 6 values against the declared 4 x 2 = 8.
  const std::vector<Case> cases = {
      {keys("x"), head + "MeasureCoordinate <x> not valid!\n"},
      {keys("XY"), head + "MeasureCoordinate <XY> not valid!\n"},
      {keys("X", "missing.mat"),
       head + "ERROR: ModeShapeFile <" + path +
           "missing.mat> could not be read (Matrix reading from file: could not open file)!\n"},
      {keys("X", "two_rows.mat"),
       head + "ERROR: ModeShapeFile <" + path +
           "two_rows.mat> has 2 rows and 2 columns; at least 3 rows and 2 columns are needed!\n"},
      {keys("X", "one_mode.mat"),
       head + "ERROR: ModeShapeFile <" + path +
           "one_mode.mat> has 3 rows and 1 columns; at least 3 rows and 2 columns are needed!\n"},
      {keys("X", "row_short.mat"), head + "ERROR: ModeShapeFile <" + path +
                                       "row_short.mat> holds 4 values where its header "
                                       "declares 3 x 2!\n"},
      {keys("X", "header_larger.mat"), head + "ERROR: ModeShapeFile <" + path +
                                           "header_larger.mat> holds 6 values where its header "
                                           "declares 4 x 2!\n"},
      {keys("X", "extra_values.mat"), head + "ERROR: ModeShapeFile <" + path +
                                          "extra_values.mat> holds 7 values where its header "
                                          "declares 3 x 2!\n"},
      {keys("X", "word.mat"),
       head + "ERROR: ModeShapeFile <" + path + "word.mat" + value + "4)!\n"},
      {keys("X", "nan.mat"), head + "ERROR: ModeShapeFile <" + path + "nan.mat" + value + "5)!\n"},
      {keys("X", "huge.mat"),
       head + "ERROR: ModeShapeFile <" + path + "huge.mat" + value + "6)!\n"},
      {keys("X", "half_rows.mat"),
       head + "ERROR: ModeShapeFile <" + path + "half_rows.mat" + counts},
      {keys("X", "zero_columns.mat"),
       head + "ERROR: ModeShapeFile <" + path + "zero_columns.mat" + counts},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MBS_RefFrameMeasureFleBo_Disp> m = make(c.keys);
    EXPECT_EQ(m->errorString, c.message);
  }
  // no file key at all: the block's report
  Keys noFile = keys("X");
  noFile.pop_back();
  EXPECT_EQ(make(noFile)->errorString, head + "ERROR: Key <ModeShapeFile" + missingKey);
}
