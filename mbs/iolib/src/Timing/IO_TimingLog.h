#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// The timing log: one output stream per deliverable (each shared library links its own copy of
// this static code and hides it), opened when the deliverable is loaded and closed when it is
// unloaded. Nothing writes to it, so loading a deliverable just leaves an empty file.
//
// Opening creates or truncates the file with mode 0600 and never follows a symlink or opens
// anything but a regular file at the path; any failure leaves the stream failed and silent.

/// Number of translation units that opened the stream and have not released it yet.
extern int64_t IO_timingLogUseCount;

/// Path of the log: $TALVERO_TIMING_LOG, else timing1.txt in $TMPDIR, else in /tmp.
std::string timingLogPath();
/// The first call constructs the stream and opens timingLogPath(); later calls only count.
void openTimingStream();
/// The call that brings the use counter back to 0 destroys the stream, closing the file.
void releaseTimingLogStream();
/// The stream while it exists, else null.
std::ostream* timingLogStream();
