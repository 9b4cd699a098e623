/*
 * Checks the text a line writer leaves on disk, how it reports a failed open, how numbers become
 * text, and the members of a freshly constructed contact result writer. The file tests work in a
 * temporary directory of their own and compare whole file contents.
 */
#include "CC_ContactResultFileWriter.h"

#include <gtest/gtest.h>

#include "CC_ModalForceCalculator.h"
#include "TV_TempDir.h"

namespace {

TEST(CC_FileIO, writesLinesOnlyToAnOpenFile) {
  tvtest::TempDir dir;
  CC_FileIO io(dir.file("out.jrf"));
  io.writeLine("dropped");  // no file yet: nothing, no crash
  ASSERT_TRUE(io.openFile());
  io.writeSeparatorLine();
  io.writeLine("");
  // The percent sign shows that a line is written as it stands and not taken as a printf format.
  io.writeLine("a 100% line");
  io.closeFile();
  EXPECT_EQ(tvtest::TempDir::read(dir.file("out.jrf")),
            "-----------------------------------\n\na 100% line\n");
  EXPECT_FALSE(io.isErrorOccured());
}

TEST(CC_FileIO, failedOpenIsReportedOnlyWhenAsked) {
  tvtest::TempDir dir;
  for (bool report : {false, true}) {
    // The subfolder is never created, so the open fails.
    CC_FileIO io(dir.file("missing/out.jrf"));
    io.reportOpenErrors = report;
    EXPECT_FALSE(io.openFile());
    EXPECT_EQ(io.isErrorOccured(), report);
    EXPECT_EQ(io.errorText, report ? "Could not open file" : "");
    io.writeLine("nothing");  // no stream: dropped
  }
}

TEST(CC_FileIO, toTextUsesStreamDefaults) {
  EXPECT_EQ(toText(0.1), "0.1");
  // Stream defaults keep six significant digits, hence the rounding of 1234567.
  EXPECT_EQ(toText(1234567.0), "1.23457e+06");
  EXPECT_EQ(toText(-3), "-3");
}

TEST(CC_ContactResultFileWriter, startsWithZeroVectorsOfTheSlavePoints) {
  CC_ContactResultFileWriter none("x.jrf", nullptr, {true, false, false, true, true, false});
  EXPECT_EQ(none.getClassName(), "CC_ContactResultFileWriter");
  EXPECT_EQ(none.numberFormat, "%.12E");
  EXPECT_FALSE(none.reportOpenErrors);
  EXPECT_FALSE(none.isErrorOccured());
  // Without a calculator the writer falls back to one slave point.
  ASSERT_EQ(none.numOfSlavePoints, 1u);
  for (const MBM_DenseStandAloneVector* v :
       {&none.tangentialDisplacement1, &none.tangentialDisplacement2,
        &none.tangentialStressMagnitude, &none.contactStatus}) {
    ASSERT_EQ(v->size, 1u);
    EXPECT_EQ(v->data[0], 0.0);
  }
  EXPECT_EQ(none.outputFlags, (std::vector<bool>{true, false, false, true, true, false}));
  CC_ModalForceCalculator calculator;
  // Must precede the writer, whose constructor sizes its vectors from this count.
  calculator.numOfSlavePoints = 4;
  CC_ContactResultFileWriter four("x.jrf", &calculator, std::vector<bool>(6, false));
  EXPECT_EQ(four.numOfSlavePoints, 4u);
  EXPECT_EQ(four.contactStatus.size, 4u);
}

}  // namespace
