/*
 * Checks the process-wide timing log stream: how its path is chosen, how it is opened and how a
 * use count governs its life. The first openTimingStream creates the stream, further calls only
 * raise IO_timingLogUseCount, and the release that brings it to zero destroys the stream. A path
 * that cannot be used gives a stream in a failed state, not a null pointer. Count, stream and
 * environment outlive a single test, so the fixture demands a count of zero at the start and puts
 * everything back at the end.
 */
#include "IO_TimingLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "IO_TestTempDir.h"

namespace {

// Points the log into a fresh folder and restores the environment afterwards.
class IO_TimingLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save("TALVERO_TIMING_LOG", savedLog, hadLog);
    save("TMPDIR", savedTmp, hadTmp);
    ASSERT_FALSE(dir.path.empty());
    // With a count left over, openTimingStream would only count up and the test would never open
    // its own path.
    ASSERT_EQ(IO_timingLogUseCount, 0);
  }
  // Runs even when a fatal assertion ended the test between open and release, so units still held
  // are given back here, or the next SetUp would fail.
  void TearDown() override {
    while (IO_timingLogUseCount > 0) releaseTimingLogStream();
    restore("TALVERO_TIMING_LOG", savedLog, hadLog);
    restore("TMPDIR", savedTmp, hadTmp);
  }
  // The flag keeps an unset variable apart from one set to an empty value, so restore can unset it
  // again. The text is copied because setenv may invalidate the pointer from getenv.
  static void save(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    had = v != nullptr;
    if (had) value = v;
  }
  static void restore(const char* name, const std::string& value, bool had) {
    if (had)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  }
  void useLog(const std::string& path) { setenv("TALVERO_TIMING_LOG", path.c_str(), 1); }
  static bool exists(const std::string& path) {
    struct stat status;
    // lstat looks at the entry itself, so even a link that points nowhere would count as existing.
    return lstat(path.c_str(), &status) == 0;
  }

  IO_TestTempDir dir;
  std::string savedLog, savedTmp;
  bool hadLog = false, hadTmp = false;
};

TEST_F(IO_TimingLogTest, openingTruncatesAndLastReleaseCloses) {
  const std::string path = dir.write("log.txt", "earlier run\n");
  useLog(path);
  EXPECT_EQ(timingLogStream(), nullptr);

  openTimingStream();
  ASSERT_NE(timingLogStream(), nullptr);
  EXPECT_TRUE(timingLogStream()->good());
  EXPECT_EQ(IO_TestTempDir::read(path), "");

  // a second unit only counts; the stream lives until the last release
  dir.write("log.txt", "written meanwhile");
  openTimingStream();
  EXPECT_EQ(IO_timingLogUseCount, 2);
  // Opening truncates, so the text put there from outside survives only if the second open leaves
  // the file alone.
  EXPECT_EQ(IO_TestTempDir::read(path), "written meanwhile");
  releaseTimingLogStream();
  EXPECT_NE(timingLogStream(), nullptr);
  releaseTimingLogStream();
  EXPECT_EQ(timingLogStream(), nullptr);
  EXPECT_EQ(IO_timingLogUseCount, 0);
  // One release too many must leave the count at zero; at -1 the next open would no longer be seen
  // as the first.
  releaseTimingLogStream();
  EXPECT_EQ(IO_timingLogUseCount, 0);
}

TEST_F(IO_TimingLogTest, newFileIsPrivateAndEmpty) {
  const std::string path = dir.file("new.txt");
  useLog(path);
  openTimingStream();
  releaseTimingLogStream();
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask removes the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, 0);
}

TEST_F(IO_TimingLogTest, plantedSymlinkIsNotFollowed) {
  const std::string target = dir.write("target.txt", "precious\n");
  const std::string link = dir.file("log.txt");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  useLog(link);
  openTimingStream();
  ASSERT_NE(timingLogStream(), nullptr);
  // The stream exists but is not good, so writing to it needs no check by the caller and has no
  // effect.
  EXPECT_FALSE(timingLogStream()->good());
  *timingLogStream() << "ignored";
  releaseTimingLogStream();
  EXPECT_EQ(IO_TestTempDir::read(target), "precious\n");
}

TEST_F(IO_TimingLogTest, missingFolderOrNonRegularFileIsSilent) {
  const std::string missing = dir.file("no/such/folder/log.txt");
  useLog(missing);
  openTimingStream();
  ASSERT_NE(timingLogStream(), nullptr);
  EXPECT_FALSE(timingLogStream()->good());
  releaseTimingLogStream();
  EXPECT_FALSE(exists(missing));

  // a FIFO without a reader would block an ordinary open
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  useLog(fifo);
  openTimingStream();
  EXPECT_FALSE(timingLogStream()->good());
  releaseTimingLogStream();
}

TEST_F(IO_TimingLogTest, defaultPathIsInTheTempFolder) {
  unsetenv("TALVERO_TIMING_LOG");
  // Trailing slashes of the folder are dropped before the name is added, so the expected path has
  // a single one.
  setenv("TMPDIR", (dir.path + "//").c_str(), 1);
  EXPECT_EQ(timingLogPath(), dir.path + "/timing1.txt");
  openTimingStream();
  EXPECT_TRUE(timingLogStream()->good());
  releaseTimingLogStream();
  EXPECT_TRUE(exists(dir.file("timing1.txt")));

  unsetenv("TMPDIR");
  EXPECT_EQ(timingLogPath(), "/tmp/timing1.txt");
  setenv("TALVERO_TIMING_LOG", "", 1);
  EXPECT_EQ(timingLogPath(), "/tmp/timing1.txt");
}

}  // namespace
