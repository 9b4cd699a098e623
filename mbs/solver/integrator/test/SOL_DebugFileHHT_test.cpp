/*
 * Checks the debug output that a SOL_DynSolverHHT sets up during its construction. Except for the
 * step-size bar, a static function called directly, the tests build a one-body model and pass one
 * key block to the solver twice, as its settings and as its debug block, then look at debugManager
 * and the files on disk. No time step is run. The layout test instead fills the solver's state
 * vectors by hand, drives the header and row calls itself, and destroys the solver before it
 * compares whole files with literal text.
 */
#include <gtest/gtest.h>

#include <string>

#include "IO_OutputManager.h"
#include "SOL_DebugFileHHT_Level1.h"
#include "SOL_DebugFileHHT_LevelX.h"
#include "SOL_DebugManagerHHT.h"
#include "SOL_HHTTestModel.h"

// The debug files of the HHT integrator: which files a debug block makes, and the exact
// layout of headers and rows at each level.
namespace {

bool exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

// Fills from entry 0 without a length check, so the list must not be longer than the vector: here
// 7 entries for a physical vector and 1 for a constraint vector. Entries past the list keep their
// old values.
void setValues(MBM_DenseVector* v, std::initializer_list<double> values) {
  unsigned i = 0;
  for (double x : values) v->data[i++] = x;
}

}  // namespace

TEST(SOL_DebugManagerHHT, DebugLevelChoosesTheFiles) {
  const struct {
    const char* name;
    SOL_Keys keys;
    bool withBlock;
    bool db1, db2, db3;
  } cases[] = {
      {"no debug block", {{"DebugLevel", "3"}}, false, false, false, false},
      {"block without DebugLevel", {}, true, false, false, false},
      {"DebugLevel 0", {{"DebugLevel", "0"}}, true, false, false, false},
      {"DebugLevel 1", {{"DebugLevel", "1"}}, true, true, false, false},
      {"DebugLevel 2", {{"DebugLevel", "2"}}, true, true, true, false},
      {"DebugLevel 5", {{"DebugLevel", "5"}}, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SOL_TestModel m(rigidBody("1"));
    IO_DataModelBlock* block = m.solverBlock("HHT", hhtKeys(c.keys));
    // A null debug block must suppress the files even though the solver block itself holds
    // DebugLevel 3, as in the first case.
    SOL_DynSolverHHT solver(m.model.get(), block, m.output.get(), c.withBlock ? block : nullptr);
    EXPECT_EQ(solver.debugManager->getClassName(), "SOL_DebugManagerHHT");
    // The flags add up as integers: level 2 gives 1 + 1 + 0 = 2 files. Levels are cumulative, and
    // 5 acts like 3.
    EXPECT_EQ(solver.debugManager->fileCount, c.db1 + c.db2 + c.db3);
    EXPECT_EQ(exists(m.dir.file("model.db1")), c.db1);
    EXPECT_EQ(exists(m.dir.file("model.db2")), c.db2);
    EXPECT_EQ(exists(m.dir.file("model.db3")), c.db3);
    EXPECT_EQ(solver.debugManager->level3File != nullptr, c.db3);
  }
}

// The window is closed at both ends: 0.5 and 2.0 belong to it, 0.4 and 2.1 do not.
TEST(SOL_DebugManagerHHT, ReadsTheTimeWindow) {
  SOL_TestModel m(rigidBody("1"));
  IO_DataModelBlock* block = m.solverBlock(
      "HHT", hhtKeys({{"DebugLevel", "1"}, {"DebugTimeBegin", "0.5"}, {"DebugTimeEnd", "2"}}));
  SOL_DynSolverHHT solver(m.model.get(), block, m.output.get(), block);
  EXPECT_EQ(solver.debugManager->debugLevel, 1u);
  EXPECT_FALSE(solver.debugManager->isInDebugTimeWindow(0.4));
  EXPECT_TRUE(solver.debugManager->isInDebugTimeWindow(0.5));
  EXPECT_TRUE(solver.debugManager->isInDebugTimeWindow(2.0));
  EXPECT_FALSE(solver.debugManager->isInDebugTimeWindow(2.1));
}

TEST(SOL_DebugManagerHHT, UnopenableFileKeepsItsTextAndStaysClosed) {
  SOL_TestModel m(rigidBody("1"));
  IO_OutputManager elsewhere(m.dir.file("missing/folder"), "model", m.dir.file("s.status"), false,
                             false);
  IO_DataModelBlock* block = m.solverBlock("HHT", hhtKeys({{"DebugLevel", "2"}}));
  SOL_DynSolverHHT solver(m.model.get(), block, &elsewhere, block);
  // A file that fails to open still has its object and still counts, so code that walks the files
  // must expect closed ones.
  ASSERT_EQ(solver.debugManager->fileCount, 2u);
  const std::string name = m.dir.file("missing/folder/model.db2");
  EXPECT_EQ(solver.debugManager->level2File->errorText,
            "ERROR: Could not open file : " + name + "\n");
  EXPECT_FALSE(solver.debugManager->level2File->isOpen);
  // writing to it is harmless
  solver.debugManager->level2File->writeHeader(nullptr);
  // The failure stays in the file object's errorText and does not become an error of the solver.
  EXPECT_EQ(solver.errorText, "");
}

// The bar loses one star of 20 per full halving of hMax: 0.9 is less than one halving and keeps
// 20, 0.25 is two and leaves 18, 2^-20 leaves none. It keeps its width of 20 through trailing
// blanks, and a step of zero or above hMax gives blanks only.
TEST(SOL_DebugFileHHT_Level1, StepSizeBar) {
  const struct {
    double h, hMax;
    const char* bar;
  } cases[] = {
      {1.0, 1.0, "********************"},
      {0.5, 1.0, "******************* "},
      {0.01, 0.02, "******************* "},  // an exact halving of an inexact hMax
      {0.9, 1.0, "********************"},
      {0.25, 1.0, "******************  "},
      {1.0 / (1 << 19), 1.0, "*                   "},
      {1.0 / (1 << 20), 1.0, "                    "},
      {1e-9, 1.0, "                    "},
      {3.0, 1.0, "                    "},
      {0.0, 1.0, "                    "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SOL_DebugFileHHT_Level1::stepSizeBar(c.h, c.hMax), c.bar) << c.h << " " << c.hMax;
}

TEST(SOL_DebugFileHHT, LayoutsOfHeadersAndRows) {
  SOL_TestModel m(rigidBody("1"));
  IO_DataModelBlock* block = m.solverBlock("HHT", hhtKeys({{"DebugLevel", "3"}}));
  // Held by a plain pointer because it has to be destroyed in the middle of the test, before the
  // files are read.
  auto* solver = new SOL_DynSolverHHT(m.model.get(), block, m.output.get(), block);
  ASSERT_EQ(solver->debugManager->fileCount, 3u);
  EXPECT_EQ(solver->debugManager->level1File->getClassName(), "SOL_DebugFileHHT_Level1");
  EXPECT_EQ(solver->debugManager->level2File->getClassName(), "SOL_DebugFileHHT_Level2");
  EXPECT_EQ(solver->debugManager->level3File->getClassName(), "SOL_DebugFileHHT_Level3");

  // a state with norms 5, 0, 1, 2 (physical) and 3, 0 (constraint)
  setValues(solver->q.wholeVector, {3, 4, 0, 0, 0, 0, 0});
  setValues(solver->qd.wholeVector, {0, 0, 0, 0, 0, 0, 0});
  // The sign tells the levels apart: level 2 prints the norm 1.5000e+00, level 3 the entry itself,
  // -1.5000e+00.
  setValues(solver->qdd.wholeVector, {-1.5, 0, 0, 0, 0, 0, 0});
  setValues(solver->e1.wholeVector, {2, 0, 0, 0, 0, 0, 0});
  setValues(solver->lambda.wholeVector, {-3});
  setValues(solver->e2.wholeVector, {0});

  std::string title = "Additional corrector information";
  // h / hMax = 0.5 is one halving, hence 19 stars in the first level 1 row.
  double t = 1e-3, h = 5e-4, hMax = 1e-3, localError = 0.25;
  unsigned reason = 2;
  std::string log = "LU+FBS 2xFBS  \nInformation: Xi is one at time 0.001";
  SOL_DebugManagerHHT* d = solver->debugManager;
  for (unsigned i = 0; i < 3; ++i) d->files[i]->writeHeader(i == 0 ? &title : nullptr);
  for (unsigned i = 0; i < 3; ++i) {
    d->files[i]->writeRow(&t, &h, &hMax, &localError, &reason, i == 0 ? &log : nullptr);
    d->files[i]->flushLine();
  }
  // Reason 0 stands for no reduction: the reason column is blank, and h = hMax gives the full bar.
  // Only level 1 gets this second row.
  reason = 0;
  std::string empty;
  d->files[0]->writeRow(&t, &hMax, &hMax, &localError, &reason, &empty);
  d->files[0]->flushLine();
  delete solver;  // closes the files

  // A row starts with its line break instead of ending with one, so the file ends in the blanks of
  // the last row. The break inside the log text is written through unchanged.
  const std::string db1 = tvtest::TempDir::read(m.dir.file("model.db1"));
  EXPECT_EQ(db1,
            "t            h            h/hMax log           reason for step size reduction"
            "           Additional corrector information \n"
            "1.0000e-03   5.0000e-04   *******************  local integration error"
            "                  LU+FBS 2xFBS  \nInformation: Xi is one at time 0.001 \n"
            "1.0000e-03   1.0000e-03   ********************                         "
            "                 ");

  const std::string db2 = tvtest::TempDir::read(m.dir.file("model.db2"));
  EXPECT_EQ(db2,
            "t           |q|         |qd|        |qdd|       |e1|        |lambda|    |e2|        "
            "|local error|\n"
            "1.0000e-03  5.0000e+00  0.0000e+00  1.5000e+00  2.0000e+00  3.0000e+00  0.0000e+00  "
            "2.5000e-01  ");

  // Unlike the other two, this header has two lines, the names and below them the entry counts,
  // with a line break of its own between them.
  const std::string db3 = tvtest::TempDir::read(m.dir.file("model.db3"));
  const std::string wide(78, ' ');  // 13 (7 - 1) blanks after a 7-entry name block
  // Sign place, ten characters and two blanks make 13, the width of a name block, so seven entries
  // span 13 + 78 columns.
  const std::string zero = " 0.0000e+00  ";
  // The twelve zeros after 4.0 are the last five entries of q and all seven of qd; the vectors
  // follow each other without a separator.
  EXPECT_EQ(db3, "t            q^T          " + wide + "qd^T         " + wide + "qdd^T        " +
                     wide + "e1^T         " + wide +
                     "lambda^T     e2^T         \n"
                     "1            7            " +
                     wide + "7            " + wide + "7            " + wide + "7            " +
                     wide +
                     "1            1            \n"
                     "1.0000e-03  " +
                     " 3.0000e+00  " + " 4.0000e+00  " + zero + zero + zero + zero + zero + zero +
                     zero + zero + zero + zero + zero + zero + "-1.5000e+00  " + zero + zero +
                     zero + zero + zero + zero + " 2.0000e+00  " + zero + zero + zero + zero +
                     zero + zero + "-3.0000e+00  " + zero);
}
