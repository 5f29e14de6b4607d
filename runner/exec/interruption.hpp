#pragma once
/// What ends a run early from outside: on POSIX SIGINT, SIGTERM and SIGHUP;
/// on Windows the console's Ctrl-C, Ctrl-Break and close events (the close
/// also stands for the user logging off and the system shutting down).
///
/// While an `InterruptionHandlers` lives, the first of these cancels
/// `run_cancellation()` (runner/cancellation.hpp) and is remembered; the run
/// loop sees the cancellation, starts no further case, lets the running ones
/// end (they observe the same cancellation and end their child processes),
/// and the runner then ends the process the way the interruption would have
/// with `end_as_interrupted`, so the caller sees what it sent (a shell shows
/// 130 for Ctrl-C). Another interruption while that clean-up runs ends the
/// process at once by its default action, but only from
/// `kRepeatEndsAtOnceAfter` after the first on: a terminal's Ctrl-C reaches
/// every process of the foreground group, and a wrapper that passes signals
/// on (coreutils `timeout`, a CI runner) then delivers it a second time
/// within microseconds, which must not cut the clean-up short. A console
/// that closes gives the process a few seconds only: its handler holds the
/// process until the clean-up ended it.
///
/// The POSIX handler only stores the signal number and cancels (atomic
/// operations and one write): it is async-signal-safe, and all the work runs
/// on normal threads. Windows runs its handler on a thread of its own.

#include <chrono>
#include <cstdint>
#include <string_view>

namespace runner {

/// How long after the first interruption a repeat ends the process at once;
/// earlier repeats are taken as the same request.
inline constexpr std::chrono::nanoseconds kRepeatEndsAtOnceAfter = std::chrono::seconds(1);

class InterruptionHandlers {
 public:
  /// Installs the handlers (on POSIX restarting interrupted system calls).
  InterruptionHandlers();
  InterruptionHandlers(const InterruptionHandlers&) = delete;
  InterruptionHandlers& operator=(const InterruptionHandlers&) = delete;
  /// Puts the previous handlers back.
  ~InterruptionHandlers();

  /// What interrupted the run (a signal number on POSIX, a console control
  /// event on Windows, as `interruption_name` names it); 0 while nothing did.
  static int received();
};

/// "SIGINT", "SIGTERM" or "SIGHUP"; on Windows "CTRL_C_EVENT",
/// "CTRL_BREAK_EVENT", "CTRL_CLOSE_EVENT", "CTRL_LOGOFF_EVENT" or
/// "CTRL_SHUTDOWN_EVENT".
std::string_view interruption_name(int interruption);

/// Ends the process as `interruption` would have by its default action: on
/// POSIX by that signal, on Windows with the status of a program ended by
/// Ctrl-C (STATUS_CONTROL_C_EXIT).
[[noreturn]] void end_as_interrupted(int interruption);

namespace detail {
/// What a handler does with an interruption that came at `now` (monotonic
/// nanoseconds, never 0): the first is remembered and cancels the run; a
/// repeat within `kRepeatEndsAtOnceAfter` is the same request; a later one
/// ends the process. Lock-free, so a signal handler may call it.
enum class Reaction { interrupt_run, same_request, end_at_once };
Reaction note_interruption(int interruption, std::int64_t now);
}  // namespace detail

}  // namespace runner
