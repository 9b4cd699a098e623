/*
 * Checks how status messages reach the console and the status file, and how the output manager
 * builds its output path and keeps registered keys. The switches screenOutput and fileOutput
 * select the two targets independently, and the file is opened for appending and closed again for
 * each message, so file errors gather in errorText message by message. Console output is observed
 * through gtest's capture or, where colours should appear, through a pseudo terminal that takes
 * the place of descriptor 1.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "IO_OutputManager.h"
#include "IO_StatusOutput.h"
#include "IO_TestTempDir.h"

TEST(IO_StatusOutput, EachMessageIsAppendedAndTheFileClosedAgain) {
  IO_TestTempDir dir;
  dir.write("run.status", "earlier run\n");
  IO_StatusOutput status(dir.file("run.status"));
  status.fileOutput = true;

  // The caller opens nothing: the call itself opens, appends and closes, so earlier content stays
  // and each message is on disk when the call returns.
  status.writeStatusMessage("ERROR: first");
  EXPECT_FALSE(status.isOpen);
  EXPECT_EQ(IO_TestTempDir::read(dir.file("run.status")), "earlier run\nERROR: first\n");
  // a message is data: format directives are written as they stand
  status.writeStatusMessage("WARNING: 100% %s %n done");
  status.writeStatusFileLine("by pointer");
  EXPECT_FALSE(status.isOpen);
  EXPECT_EQ(IO_TestTempDir::read(dir.file("run.status")),
            "earlier run\nERROR: first\nWARNING: 100% %s %n done\nby pointer\n");

  // file switch off: the file stays as it is
  status.fileOutput = false;
  status.writeStatusMessage("not stored");
  status.writeStatusFileLine("not stored");
  EXPECT_EQ(IO_TestTempDir::read(dir.file("run.status")),
            "earlier run\nERROR: first\nWARNING: 100% %s %n done\nby pointer\n");
  EXPECT_TRUE(status.errorText.empty());
}

TEST(IO_StatusOutput, ConsoleEchoWithoutColoursOffATerminal) {
  IO_TestTempDir dir;
  IO_StatusOutput status(dir.file("missing/run.status"));
  status.screenOutput = true;
  status.fileOutput = true;

  ::testing::internal::CaptureStdout();
  status.writeStatusMessage("ERROR: and WARNING: %s %n");
  status.writeStatusMessage("plain");
  // This call reaches only the file, even with screenOutput on, so its text is absent from the
  // captured console output.
  status.writeStatusFileLine("file only");
  const std::string console = ::testing::internal::GetCapturedStdout();
  // captured output is no terminal, so no colour codes
  EXPECT_EQ(console, "ERROR: and WARNING: %s %n\nplain\n");
  // an unopenable status file is recorded and the echo still happens
  const std::string openError =
      "ERROR: Could not open file : " + dir.file("missing/run.status") + "\n";
  // Each of the three calls tries to open the file anew and fails, which leaves three copies of
  // the text.
  EXPECT_EQ(status.errorText, openError + openError + openError);
  EXPECT_FALSE(status.isOpen);
}

TEST(IO_StatusOutput, AFullDiskIsSaidOnceOnTheConsole) {
  std::FILE* probe = std::fopen("/dev/full", "w");
  if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  IO_TestTempDir dir;
  // the status file of a run is a link to a full device
  const std::string path = dir.file("run.status");
  // Opening through the link succeeds, so the failure shows only when the buffered message is
  // flushed on closing.
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  for (bool screen : {false, true}) {
    SCOPED_TRACE(screen ? "screen on" : "screen off");
    // The warning is expected again in the second round although the path is the same, so "once"
    // holds for each object and not for the whole process.
    IO_StatusOutput status(path);
    status.screenOutput = screen;
    status.fileOutput = true;
    ::testing::internal::CaptureStdout();
    status.writeStatusMessage("first");
    status.writeStatusMessage("ERROR: second");
    status.writeStatusFileLine("third");
    const std::string console = ::testing::internal::GetCapturedStdout();
    const std::string warning = "WARNING: Status file <" + path + "> could not be written!\n";
    // The echo of "first" comes before the warning because the loss is noticed only after it. With
    // the screen switched off the warning is printed all the same, so lost status output does not
    // go unnoticed.
    EXPECT_EQ(console, screen ? "first\n" + warning + "ERROR: second\n" : warning);
    EXPECT_FALSE(status.isOpen);
    EXPECT_EQ(status.file, nullptr);
    EXPECT_NE(status.errorText.find("ERROR: Could not close file : " + path), std::string::npos);
  }
}

TEST(IO_StatusOutput, ColoursOnATerminal) {
  int master = -1, slave = -1;
  // The slave end counts as a terminal, which turns the colours on; what is written to it can be
  // read from the master end.
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  IO_StatusOutput status("/tmp/unused.status");
  status.screenOutput = true;

  // stdout goes to the terminal while the messages are written
  std::fflush(stdout);
  // Only descriptor 1 is redirected, and the stdout object stays the same. The copy is kept so
  // that the real output can be put back.
  const int saved = dup(1);
  dup2(slave, 1);
  status.writeStatusMessage("ERROR: red, WARNING too");
  status.writeStatusMessage("WARNING: blue");
  status.writeStatusMessage("plain");
  // This flush has to come before descriptor 1 is restored, or buffered text would go to the real
  // output instead of the terminal.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(slave);

  // the terminal turns "\n" into "\r\n"
  const std::string expected =
      "\x1b[91mERROR: red, WARNING too\r\n\x1b[0m"
      "\x1b[94mWARNING: blue\r\n\x1b[0m"
      "plain\r\n";
  std::string console;
  char buffer[512];
  ssize_t n;
  // A read may return only part of the text, so pieces are joined until the expected length is
  // reached. With the slave end closed, a shorter output ends the loop through a failing read
  // instead of blocking.
  while (console.size() < expected.size() && (n = read(master, buffer, sizeof buffer)) > 0)
    console.append(buffer, static_cast<std::size_t>(n));
  close(master);
  EXPECT_EQ(console, expected);
}

TEST(IO_OutputManager, OutputBaseAndKeyRegistry) {
  struct Case {
    const char* directory;
    const char* name;
    const char* base;
  };
  // Backslashes become slashes and exactly one separator stands before the name: "\run\out\" turns
  // into "/run/out/" and gets no second slash. An empty directory adds no slash, so the base stays
  // relative.
  const Case cases[] = {{"/run/out", "m1", "/run/out/m1"},
                        {"\\run\\out\\", "m1", "/run/out/m1"},
                        {"", "m1", "m1"},
                        {"/", "m1", "/m1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    IO_OutputManager output(c.directory, c.name, "/tmp/unused.status", false, false);
    EXPECT_EQ(output.getOutputBase(), c.base);
  }

  // The first flag switches the screen and the second the file; the unequal values would reveal a
  // mix-up.
  IO_OutputManager output("/run", "m", "C:\\run\\m.status", true, false);
  EXPECT_EQ(output.statusOutput->path, "C:/run/m.status");
  EXPECT_TRUE(output.statusOutput->screenOutput);
  EXPECT_FALSE(output.statusOutput->fileOutput);
  EXPECT_FALSE(output.isKeyRegistered("WriteStateResultFile"));
  output.registerKey("WriteStateResultFile");
  output.registerKey("WriteStateResultFile");
  EXPECT_TRUE(output.isKeyRegistered("WriteStateResultFile"));
  EXPECT_FALSE(output.isKeyRegistered("writestateresultfile"));
  // A key registered twice is stored twice, so the size counts calls and not distinct keys. The
  // lookup above is case-sensitive.
  EXPECT_EQ(output.registeredKeys.size(), 2u);
}
