#pragma once
/// Cancelling what a case waits on when the run is interrupted.
///
/// The runner interrupts a run when the process is asked to end (SIGINT,
/// SIGTERM or SIGHUP; on Windows Ctrl-C, Ctrl-Break or the console closing),
/// or when its report can no longer be written. It then starts no further
/// case, cancels `run_cancellation()` and waits for the running cases to end.
/// Code inside a case that waits on something outside the process (a child
/// process, a pipe) must not keep the run waiting then: it waits on
/// `Cancellation::wait_handle()` beside its own handles and, once that is
/// ready, ends what it started, releases what it holds and leaves the case. A
/// case that waits on nothing outside simply runs to its end.
///
/// A case can also be cancelled on its own, when it runs past its deadline
/// (RUNNER_CASE_TIMEOUT, or the run's deadline under a driver's
/// TEST_TIMEOUT): the run goes on without it. Code in a case therefore
/// watches `case_cancellation()`, which covers both.

#include <atomic>
#include <system_error>

namespace runner {

/// What a wait can watch for a cancellation: on POSIX the read end of a pipe
/// (it polls readable), on Windows an event (it is signalled).
#ifdef _WIN32
using WaitHandle = void*;  // a HANDLE
#else
using WaitHandle = int;  // a file descriptor
#endif

/// A one-way switch: once cancelled, cancelled for good. Any thread may look
/// at it or cancel it, and so may a signal or console control handler.
class Cancellation {
 public:
  /// The wait handle of a switch that could not make one (-1; on Windows
  /// null, never the pseudo-handle -1, which names the process itself).
  static const WaitHandle kNoWaitHandle;

  /// Makes the switch and its wait handle. When the handle cannot be made
  /// (the process is out of descriptors or handles) `error` says why; the
  /// switch still works, but `wait_handle()` is `kNoWaitHandle`, so no wait
  /// sees the cancellation. Cleared on success.
  explicit Cancellation(std::error_code& error) noexcept;
  /// The same, for a switch whose waits may go unwoken.
  Cancellation() noexcept;
  Cancellation(const Cancellation&) = delete;
  Cancellation& operator=(const Cancellation&) = delete;
  ~Cancellation();

  /// Cancels. Async-signal-safe: one atomic exchange and at most one write
  /// (on Windows, one event set).
  void cancel() noexcept;
  bool cancelled() const noexcept { return cancelled_.load(); }
  /// Ready from the moment of cancellation on, for good. Not inherited by
  /// child processes; never read from it, reset it or close it.
  WaitHandle wait_handle() const noexcept { return wait_; }
  /// The same as `wait_handle()`, under the name POSIX callers know.
  WaitHandle fd() const noexcept { return wait_; }

 private:
  // The platform's part: the handles made, made ready, and closed.
  void open_handles(std::error_code& error) noexcept;
  void wake() noexcept;
  void close_handles() noexcept;

  std::atomic<bool> cancelled_{false};
  WaitHandle wait_ = kNoWaitHandle;  // what waits watch
  WaitHandle wake_ = kNoWaitHandle;  // what `cancel` makes ready, where it differs
};

/// The cancellation of this process's run, cancelled when the runner
/// interrupts the run. Made at its first use and never destroyed, so waits
/// on case threads that outlive the run can still poll it. When its wait
/// handle cannot be made, one warning says so on standard error.
Cancellation& run_cancellation();

/// The cancellation the calling case should watch: cancelled when the run
/// is interrupted and when this case runs past its deadline. Without a
/// deadline, and on a thread that runs no case, it is `run_cancellation()`.
/// It stays valid as long as the case's thread runs.
Cancellation& case_cancellation();

}  // namespace runner
