/*
 * Checks how a result file's path is cut to its base and which lines of a status file are
 * reported. The status cases write real files into a temporary directory, because
 * GUI_statusFileErrors is given a path.
 */
#include "GUI_SolverFiles.h"

#include <gtest/gtest.h>

#include "TV_TempDir.h"

TEST(GUI_resultBasePath, CutsOnlyTheFileNamesLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/runs.old/crank.srf", "/runs.old/crank"},
      {"/my runs.v2/pendulum.model.srf", "/my runs.v2/pendulum.model"},
      {"/runs.old/crank", "/runs.old/crank"},
      {"/runs/.srf", "/runs/.srf"},
      {"crank.srf", "crank"},
      {"crank", "crank"},
  };
  for (const auto& [path, base] : cases) EXPECT_EQ(GUI_resultBasePath(path), base) << path;
}

TEST(GUI_statusFileErrors, LastErrorLinesElseLastLines) {
  tvtest::TempDir dir;
  // The "Global Error Tolerance" line must not count as an error, and the carriage return must not
  // reach the result.
  dir.write("failed.status",
            "Checking ...\nERROR: one\n\nGlobal Error Tolerance: 1e-5\nERROR: two\r\nERROR: three\n"
            "Summary\n");
  EXPECT_EQ(GUI_statusFileErrors(dir.file("failed.status"), 2), "ERROR: two\nERROR: three");
  EXPECT_EQ(GUI_statusFileErrors(dir.file("failed.status"), 5),
            "ERROR: one\nERROR: two\nERROR: three");
  dir.write("plain.status", "a\nb\n\nc\n");
  EXPECT_EQ(GUI_statusFileErrors(dir.file("plain.status"), 2), "b\nc");
  EXPECT_EQ(GUI_statusFileErrors(dir.file("none.status"), 2), "");
}
