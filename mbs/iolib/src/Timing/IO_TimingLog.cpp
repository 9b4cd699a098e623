#include "IO_TimingLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <memory>
#include <new>

int64_t IO_timingLogUseCount = 0;

namespace {

// The stream with the buffer it writes through; without a buffer the stream is failed.
struct TimingLog {
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer;
  std::ostream stream{nullptr};
};

// Static storage that the first opener constructs the log in and the last releaser destroys it
// from; both pointers are zero before any static initialization runs.
alignas(TimingLog) unsigned char timingLogStorage[sizeof(TimingLog)];
TimingLog* timingLog = nullptr;

// Opens the path for writing as a new or truncated regular file; -1 on any failure.
int openLogFile(const std::string& path) {
  // O_NOFOLLOW refuses a symlink, O_NONBLOCK keeps a planted FIFO from blocking the load
  int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string timingLogPath() {
  const char* configured = std::getenv("TALVERO_TIMING_LOG");
  if (configured && *configured) return configured;
  std::string folder = "/tmp";
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) folder = tmp;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") return "/timing1.txt";
  return folder + "/timing1.txt";
}

void openTimingStream() {
  if (IO_timingLogUseCount++ != 0) return;
  timingLog = new (timingLogStorage) TimingLog;
  int fd = openLogFile(timingLogPath());
  if (fd < 0) return;
  timingLog->buffer.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::out));
  if (!timingLog->buffer->is_open()) {
    timingLog->buffer.reset();
    close(fd);
    return;
  }
  timingLog->stream.rdbuf(timingLog->buffer.get());
}

void releaseTimingLogStream() {
  if (IO_timingLogUseCount <= 0) return;
  if (--IO_timingLogUseCount != 0) return;
  // the stream goes before the buffer it points to; the buffer closes the file
  timingLog->stream.rdbuf(nullptr);
  timingLog->~TimingLog();
  timingLog = nullptr;
}

std::ostream* timingLogStream() { return timingLog ? &timingLog->stream : nullptr; }
