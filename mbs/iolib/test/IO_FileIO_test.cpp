/*
 * Exercises the file wrapper IO_FileIO together with the free functions that read and write
 * numbers and text through its stream. Apart from the path test, each test makes its own temporary
 * directory, drives the object through open, read or write, and close, then compares its public
 * state or the bytes on disk. Failures are expected as a false return plus text gathered in
 * errorText. Written content is read back only after closeFile or the destructor, because until
 * then it may still sit in the stream's buffer.
 */
#include "IO_FileIO.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "IO_TestTempDir.h"

namespace {

TEST(IO_FileIO, directoryIsTextBeforeLastSeparator) {
  struct Case {
    const char* path;
    const char* directory;
  };
  // The split is textual and takes whichever of '/' and '\' comes last, so "a\b/c\d.txt" gives
  // "a\b/c". A bare name and a file directly under the root both give an empty directory, so the
  // two cannot be told apart by it.
  const Case cases[] = {
      {"model.tvs", ""},
      {"/data/run/model.tvs", "/data/run"},
      {"C:\\models\\model.tvs", "C:\\models"},
      {"a\\b/c\\d.txt", "a\\b/c"},
      {"out/", "out"},
      {"out\\", "out"},
      {"/m.tvs", ""},
  };
  for (const Case& c : cases) {
    IO_FileIO file(c.path);
    EXPECT_EQ(file.path, c.path);
    EXPECT_EQ(file.directory, c.directory) << "path <" << c.path << ">";
  }
}

TEST(IO_FileIO, readLineCountsEveryCallAndDropsCarriageReturn) {
  IO_TestTempDir dir;
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;  // lines returned with true, then the last one with false
  };
  // True means that a newline ended the line. A last line without one comes back with false and
  // still holds text: "a\nlast" gives "a" with true, then "last" with false. Only a carriage
  // return at the end of a line is dropped; the one inside "a\rb" stays. The strings with a NUL
  // byte need an explicit length, since construction from a plain literal would stop at the NUL.
  const Case cases[] = {
      {"empty", "", {""}},
      {"lf", "one\n two\t\n", {"one", " two\t", ""}},
      {"crlf", "one\r\n two\t\r\n", {"one", " two\t", ""}},
      {"no final newline", "a\nlast", {"a", "last"}},
      {"crlf no final newline", "a\r\nlast\r", {"a", "last"}},
      {"inner cr and blank line", "a\rb\n\n", {"a\rb", "", ""}},
      {"byte 255 and NUL",
       std::string("x\xff"
                   "y\0z\n",
                   6),
       {std::string("x\xff"
                    "y\0z",
                    5),
        ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IO_FileIO file(dir.write("f.txt", c.content));
    ASSERT_TRUE(file.openFileToRead());
    // lineNumber counts calls, starting at 1 after the first. The "lf" content needs three calls,
    // numbered 1 to 3, and the extra read below the loop makes it 4.
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      const bool last = k + 1 == c.lines.size();
      EXPECT_EQ(file.readLine(), !last);
      EXPECT_EQ(file.currentLine, c.lines[k]);
      EXPECT_EQ(file.lineNumber, static_cast<int32_t>(k + 1));
    }
    // reading past the end keeps answering false with an empty line and counting
    EXPECT_FALSE(file.readLine());
    EXPECT_EQ(file.currentLine, "");
    EXPECT_EQ(file.lineNumber, static_cast<int32_t>(c.lines.size() + 1));
    EXPECT_TRUE(file.closeFile());
    // Reaching the end of the file is no error, although readLine answers false there just as it
    // does after a failed read.
    EXPECT_FALSE(file.isErrorOccured());
  }
}

TEST(IO_FileIO, reopeningToReadRestartsTheCount) {
  IO_TestTempDir dir;
  IO_FileIO file(dir.write("f.txt", "a\nb\n"));
  ASSERT_TRUE(file.openFileToRead());
  EXPECT_TRUE(file.readLine());
  EXPECT_TRUE(file.readLine());
  EXPECT_TRUE(file.closeFile());
  ASSERT_TRUE(file.openFileToRead());
  // The open itself resets the state, not the first read after it: currentLine still held "b" and
  // lineNumber 2 from the first pass.
  EXPECT_EQ(file.lineNumber, 0);
  EXPECT_EQ(file.currentLine, "");
  EXPECT_TRUE(file.readLine());
  EXPECT_EQ(file.currentLine, "a");
  EXPECT_EQ(file.lineNumber, 1);
  EXPECT_TRUE(file.closeFile());
}

TEST(IO_FileIO, failedOpensAppendTheirTextEachTime) {
  IO_TestTempDir dir;
  // The folder "missing" is not created, so reading, writing and appending all fail: no open mode
  // makes parent directories.
  const std::string path = dir.file("missing/f.txt");
  IO_FileIO file(path);
  const std::string text = "ERROR: Could not open file : " + path + "\n";
  EXPECT_FALSE(file.openFileToRead());
  EXPECT_EQ(file.errorText, text);
  EXPECT_FALSE(file.openFileToWrite());
  EXPECT_FALSE(file.openFileToAppend());
  // A failed open adds to errorText and does not clear what is there, so three failures leave
  // three copies.
  EXPECT_EQ(file.errorText, text + text + text);
  EXPECT_TRUE(file.isErrorOccured());
  EXPECT_FALSE(file.isOpen);
  EXPECT_EQ(file.file, nullptr);
  // operations on a file that never opened do nothing
  EXPECT_FALSE(file.readLine());
  file.writeLine("x");
  EXPECT_FALSE(file.closeFile());
}

TEST(IO_FileIO, closeFileOnlySucceedsOnAnOpenFile) {
  IO_TestTempDir dir;
  IO_FileIO file(dir.file("f.txt"));
  EXPECT_FALSE(file.closeFile());
  ASSERT_TRUE(file.openFileToWrite());
  EXPECT_TRUE(file.isOpen);
  EXPECT_TRUE(file.closeFile());
  EXPECT_FALSE(file.isOpen);
  EXPECT_EQ(file.file, nullptr);
  EXPECT_FALSE(file.closeFile());
  file.writeLine("after close");
  // The open for writing created the file, and the line written after the close was dropped, so
  // the file exists with no content.
  EXPECT_EQ(IO_TestTempDir::read(file.path), "");
}

TEST(IO_FileIO, failedReadAndCloseAreReportedOnce) {
  IO_TestTempDir dir;
  // a directory opens for reading on Linux; its read fails
  IO_FileIO directory(dir.path);
  ASSERT_TRUE(directory.openFileToRead());
  EXPECT_FALSE(directory.readLine());
  // The second failing read must not add its text again; the comparison of errorText below expects
  // exactly one copy.
  EXPECT_FALSE(directory.readLine());
  EXPECT_EQ(directory.currentLine, "");
  EXPECT_EQ(directory.errorText,
            "ERROR: Could not read file : " + dir.path + " (Is a directory)\n");
  EXPECT_TRUE(directory.closeFile());

  // the buffered line cannot be written: the close fails, the file counts as closed
  std::FILE* probe = std::fopen("/dev/full", "w");
  // The skip leaves the whole test here, but the directory checks above have already run by then.
  if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  IO_FileIO full("/dev/full");
  ASSERT_TRUE(full.openFileToAppend());
  // This line only fills the stream's buffer. The device refuses the bytes when the buffer is
  // flushed, which happens on closing, so closeFile is the call that reports the loss.
  full.writeLine("lost");
  EXPECT_FALSE(full.closeFile());
  EXPECT_FALSE(full.isOpen);
  // fclose gives up the stream even when it fails, so the pointer has to be dropped; using or
  // closing it again would be undefined behaviour.
  EXPECT_EQ(full.file, nullptr);
  const std::string closeError =
      "ERROR: Could not close file : /dev/full (No space left on device)\n";
  EXPECT_EQ(full.errorText, closeError);
  // nothing is written or closed through the lost stream
  full.writeLine("after");
  EXPECT_FALSE(full.closeFile());
  EXPECT_EQ(full.errorText, closeError);
  // an empty buffer closes without a write
  ASSERT_TRUE(full.openFileToAppend());
  EXPECT_TRUE(full.closeFile());
}

TEST(IO_FileIO, writeTruncatesAndAppendExtends) {
  IO_TestTempDir dir;
  IO_FileIO file(dir.write("f.txt", "old content\n"));
  ASSERT_TRUE(file.openFileToWrite());
  file.writeLine("first");
  // The free functions take the raw stream that writeLine also uses, so both kinds of output share
  // one buffer and land in call order.
  writeDoubleToFile(file.file, 1.0);
  writeBlank(file.file);
  writeDoubleToFile(file.file, -0.5);
  writeNewLine(file.file);
  ASSERT_TRUE(file.closeFile());
  ASSERT_TRUE(file.openFileToAppend());
  // writeString takes its text as data, so "%s" reaches the file unchanged, while writeFormatted
  // below does interpret its format.
  writeString(file.file, "%s kept");
  // The result is the number of characters written, as with printf: "|7|2.50|" has 8, and the
  // newline makes 9.
  EXPECT_EQ(writeFormatted(file.file, "|%d|%.2f|\n", 7, 2.5), 9);
  ASSERT_TRUE(file.closeFile());
  EXPECT_EQ(IO_TestTempDir::read(file.path),
            "first\n1.000000000000E+00 -5.000000000000E-01\n%s kept|7|2.50|\n");
}

// The result files' numbers are printf's "%.12E", for every kind of double.
TEST(IO_FileIO, numbersAsPrintfWritesThem) {
  IO_TestTempDir dir;
  // "%.12E" keeps 13 significant digits, so 1234567890122.5 lies exactly between two results and
  // goes to the even one, 1.234567890122E+12, while 1234567890123.5 goes up to 1.234567890124E+12.
  // A writer that always rounds halves up would fail on the first.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -0.5,
                                0.1,
                                2.0 / 3.0,
                                1.0000000000005,  // near ties at the 13th digit
                                9.9999999999995,
                                1234567890122.5,  // exact ties: to even
                                1234567890123.5,
                                123456789012345.0,
                                1e300,
                                -2.5e-310,  // subnormal
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  // The fixed seed gives the same 2000 values on each run, so a failure can be repeated.
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns spread over all exponents and can also hit subnormals, infinities and
    // NaNs, which a uniform range of values would hardly do. memcpy is the defined way to
    // reinterpret the bits as a double.
    const std::uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    values.push_back(x);
  }
  IO_FileIO file(dir.file("numbers.txt"));
  ASSERT_TRUE(file.openFileToWrite());
  std::string expected;
  for (double v : values) {
    writeDoubleToFile(file.file, v);
    writeNewLine(file.file);
    // The longest finite result has 20 characters: sign, digit, point, 12 decimals, 'E', exponent
    // sign and 3 exponent digits. Newline and NUL make 22, well inside the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.12E\n", v);
    expected += text;
  }
  ASSERT_TRUE(file.closeFile());
  EXPECT_EQ(IO_TestTempDir::read(file.path), expected);
}

TEST(IO_FileIO, destructorClosesAFileLeftOpen) {
  IO_TestTempDir dir;
  const std::string path = dir.file("f.txt");
  {
    // The inner scope ends the object's life before the file is read back. The line is still
    // buffered then, so it reaches the disk only if the destructor closes the stream.
    IO_FileIO file(path);
    ASSERT_TRUE(file.openFileToWrite());
    file.writeLine("buffered");
  }
  EXPECT_EQ(IO_TestTempDir::read(path), "buffered\n");
}

TEST(IO_FileIO, readDoubleFromFileReadsNumbersInTurn) {
  IO_TestTempDir dir;
  IO_FileIO file(dir.write("f.txt", " 1.5\n-2E-3\r\n x"));
  ASSERT_TRUE(file.openFileToRead());
  double value = 0.0;
  EXPECT_EQ(readDoubleFromFile(file.file, &value), 1);
  EXPECT_EQ(value, 1.5);
  EXPECT_EQ(readDoubleFromFile(file.file, &value), 1);
  EXPECT_EQ(value, -2e-3);
  // The 'x' is no number, so the call converts nothing, answers 0 and leaves value at the result
  // of the call before.
  EXPECT_EQ(readDoubleFromFile(file.file, &value), 0);
  EXPECT_EQ(value, -2e-3);
  EXPECT_TRUE(file.closeFile());
  EXPECT_EQ(readDoubleFromFile(nullptr, &value), 0);
}

TEST(IO_FileIO, checkFileExistsNamesAMissingFile) {
  IO_TestTempDir dir;
  IO_FileIO present(dir.write("f.txt", ""));
  // An empty file counts as existing; the check does not look at the size.
  EXPECT_TRUE(present.checkFileExists());
  EXPECT_EQ(present.errorText, "");

  const std::string missing = dir.file("nothing.txt");
  IO_FileIO absent(missing);
  EXPECT_FALSE(absent.checkFileExists());
  EXPECT_EQ(absent.errorText, "File " + missing + " not found.\n");

  // a path through a plain file does not exist either
  const std::string through = dir.file("f.txt/x");
  // The system reports this case as "not a directory" rather than "no such file", yet both have to
  // end in the same text.
  IO_FileIO below(through);
  EXPECT_FALSE(below.checkFileExists());
  EXPECT_EQ(below.errorText, "File " + through + " not found.\n");
}

// Numbers are read and written with '.' decimals whatever the process locale.
TEST(IO_FileIO, numbersIgnoreTheProcessLocale) {
  // Spelling and presence of locale names differ between systems, so the first one that setlocale
  // accepts is used.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale is switched.
  std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool switched = false;
  for (const char* name : names)
    if (std::setlocale(LC_NUMERIC, name)) {
      switched = true;
      break;
    }
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";

  IO_TestTempDir dir;
  IO_FileIO file(dir.write("f.txt", "2.5\n"));
  double value = 0.0;
  // No fatal assertion may stand between the switch and the restore: it would leave the test at
  // once and keep the comma locale for the tests that follow. Results are stored here and checked
  // after the restore.
  bool opened = file.openFileToRead();
  int count = opened ? readDoubleFromFile(file.file, &value) : 0;
  file.closeFile();
  IO_FileIO out(dir.file("g.txt"));
  if (out.openFileToWrite()) {
    writeDoubleToFile(out.file, 0.25);
    writeFormatted(out.file, " %g", 1.5);
    out.closeFile();
  }
  std::setlocale(LC_NUMERIC, previous.c_str());

  EXPECT_EQ(count, 1);
  // A reader that followed a comma locale would stop at the point and give 2 instead of 2.5.
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(IO_TestTempDir::read(out.path), "2.500000000000E-01 1.5");
}

}  // namespace
