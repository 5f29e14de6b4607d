#pragma once
/// What ends a run early from outside: SIGINT, SIGTERM and SIGHUP.
///
/// While an `InterruptionHandlers` lives, the first of these signals cancels
/// `run_cancellation()` (runner/cancellation.hpp) and is remembered; the run
/// loop sees the cancellation, starts no further case, lets the running ones
/// end (they observe the same cancellation and end their child processes),
/// and the runner then ends the process by that signal with
/// `end_by_signal`, so the caller sees the signal it sent (a shell shows 130
/// for Ctrl-C). Another of these signals while that clean-up runs ends the
/// process at once by its default action, but only from
/// `kRepeatEndsAtOnceAfter` after the first on: a terminal's Ctrl-C reaches
/// every process of the foreground group, and a wrapper that passes signals
/// on (coreutils `timeout`, a CI runner) then delivers it a second time
/// within microseconds, which must not cut the clean-up short.
///
/// The handler only stores the signal number and cancels (one atomic
/// exchange and one write): it is async-signal-safe, and all the work runs on
/// normal threads.

#include <chrono>
#include <string_view>

namespace runner {

/// How long after the first interrupting signal a repeat ends the process at
/// once; earlier repeats are taken as the same request.
inline constexpr std::chrono::nanoseconds kRepeatEndsAtOnceAfter = std::chrono::seconds(1);

class InterruptionHandlers {
 public:
  /// Installs the handlers (restarting interrupted system calls).
  InterruptionHandlers();
  InterruptionHandlers(const InterruptionHandlers&) = delete;
  InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;
  /// Puts the previous dispositions back.
  ~InterruptionHandlers();

  /// The signal that interrupted the run; 0 while none came.
  static int received();
};

/// "SIGINT", "SIGTERM" or "SIGHUP".
std::string_view signal_name(int signal);

/// Ends the process by `signal`: its default action restored, the signal
/// unblocked on this thread and raised.
[[noreturn]] void end_by_signal(int signal);

}  // namespace runner
