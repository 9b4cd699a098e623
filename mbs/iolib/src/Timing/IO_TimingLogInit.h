#pragma once

#include <cstdlib>

#include "IO_TimingLog.h"

// Included by the translation units of a deliverable that keep the timing log: each one opens
// the stream during its static initialization and registers the release at exit (for a shared
// library, at unload). Whichever unit initializes first creates the stream; the last release
// closes it.
namespace {

class IO_TimingLogInit {
 public:
  IO_TimingLogInit() {
    openTimingStream();
    std::atexit(releaseTimingLogStream);
  }
};

const IO_TimingLogInit ioTimingLogInit;

}  // namespace
