#pragma once
/// Keeps a case's output visible when the process dies in a way that cannot be
/// caught: std::terminate, abort, a fatal signal on POSIX (SIGSEGV, SIGBUS,
/// SIGFPE, SIGILL, SIGABRT), an unhandled structured exception on Windows (an
/// access violation, a division by zero) or SIGABRT there.

#include <string_view>

namespace runner {

/// While alive, a fatal failure first writes the failing thread's captured
/// output so far to the process's standard output, then, on a case thread,
/// lets the runner thread complete the reports (crash_report.hpp), then lets
/// the failure take its usual course (the previous terminate handler or
/// signal action; on Windows the previous exception filter, else the end of
/// the process with the exception's code).
class FatalHook {
 public:
  FatalHook();
  ~FatalHook();
  FatalHook(const FatalHook&) = delete;
  FatalHook& operator=(const FatalHook&) = delete;
};

class CaptureBuffer;

namespace detail {
/// Writes the failing thread's captured output once, whatever called it
/// first; what the platform's handlers call before the process dies.
/// Answers the buffer it wrote, also on later calls (null when that thread
/// captured nothing).
const CaptureBuffer* dump_captured_output();

/// The platform's part. `install_fatal_handlers` puts its handlers in place
/// (each calls `dump_captured_output` first); `remove_fatal_handlers` puts
/// back what was there.
void install_fatal_handlers();
void remove_fatal_handlers();
/// Takes the locks of the real standard streams for good and flushes
/// standard output, so that no report text interleaves with the dying
/// case's output.
void hold_standard_streams();
/// Writes `bytes` straight to the process's standard output, bypassing every
/// stream (safe in a signal handler).
void write_to_standard_output(std::string_view bytes);
}  // namespace detail

}  // namespace runner
