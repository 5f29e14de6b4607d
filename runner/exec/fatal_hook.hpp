#pragma once
/// Keeps a case's output visible when the process dies in a way that cannot be
/// caught: std::terminate, abort, a fatal signal on POSIX (SIGSEGV, SIGBUS,
/// SIGFPE, SIGILL, SIGABRT), an unhandled structured exception on Windows (an
/// access violation, a division by zero) or SIGABRT there.

#include <string_view>

namespace runner {

/// While alive, a fatal failure first writes the failing thread's captured
/// output so far to the process's standard output, then lets the failure
/// take its usual course (the previous terminate handler, signal action or
/// exception filter).
class FatalHook {
 public:
  FatalHook();
  ~FatalHook();
  FatalHook(const FatalHook&) = delete;
  FatalHook& operator=(const FatalHook&) = delete;
};

namespace detail {
/// Writes the failing thread's captured output once, whatever called it
/// first; what the platform's handlers call before the process dies.
void dump_captured_output();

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
