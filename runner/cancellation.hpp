#pragma once
/// Cancelling what a case waits on when the run is interrupted.
///
/// The runner interrupts a run when the process receives SIGINT, SIGTERM or
/// SIGHUP, or when its report can no longer be written. It then starts no
/// further case, cancels `run_cancellation()` and waits for the running cases
/// to end. Code inside a case that waits on something outside the process (a
/// child process, a pipe) must not keep the run waiting then: it polls
/// `Cancellation::fd()` beside its own descriptors and, once that is readable,
/// ends what it started, releases what it holds and leaves the case. A case
/// that waits on nothing outside simply runs to its end.

#include <atomic>

namespace runner {

/// A one-way switch: once cancelled, cancelled for good. Any thread may look
/// at it or cancel it, and so may a signal handler.
class Cancellation {
 public:
  /// Throws `std::system_error` when its pipe cannot be made.
  Cancellation();
  Cancellation(const Cancellation&) = delete;
  Cancellation& operator=(const Cancellation&) = delete;
  ~Cancellation();

  /// Cancels. Async-signal-safe: one atomic exchange and at most one write.
  void cancel() noexcept;
  bool cancelled() const noexcept { return cancelled_.load(); }
  /// Polls readable from the moment of cancellation on, for good. Close-on-
  /// exec; never read from it or close it.
  int fd() const noexcept { return read_fd_; }

 private:
  std::atomic<bool> cancelled_{false};
  int read_fd_ = -1;
  int write_fd_ = -1;
};

/// The cancellation of this process's run, cancelled when the runner
/// interrupts the run. Made at its first use and never destroyed, so waits
/// on case threads that outlive the run can still poll it.
Cancellation& run_cancellation();

}  // namespace runner
