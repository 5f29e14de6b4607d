#pragma once
/// The process's own standard streams: where the report and the runner's
/// messages go while what cases print is captured (exec/capture.hpp swaps the
/// C streams `stdout` and `stderr` for streams of its own), and how they are
/// set up for the report.

#include <atomic>
#include <cstdio>  // std::FILE

namespace runner {

/// The process's standard output as it was before any capture was installed;
/// the runner's report is written here.
std::FILE* real_stdout();
/// Likewise for standard error.
std::FILE* real_stderr();

/// Standard output and error carry the report's bytes unchanged: on Windows
/// they leave the C library's text mode, which would write "\r\n" for each
/// line feed; POSIX has no such mode. Call before anything is printed.
void write_standard_streams_as_bytes();

/// A report pipe closed by its reader becomes a write error like any other,
/// so that the run can end its cases cleanly: on POSIX SIGPIPE is ignored
/// (children get every signal back at its default); on Windows such a write
/// fails already.
void treat_closed_pipes_as_write_errors();

namespace detail {

/// The real streams while a capture is installed, null otherwise. The capture
/// sets and clears them only while no other thread prints; any thread reads
/// them, and the capture's streams write an uncaptured thread's bytes to them.
struct SavedStreams {
  std::atomic<std::FILE*> out{nullptr};
  std::atomic<std::FILE*> err{nullptr};
};
extern SavedStreams g_saved_streams;

}  // namespace detail

}  // namespace runner
