#pragma once
/// A started child that leads a process group of its own: waiting for it
/// with a deadline, and ending it together with the processes it started.

#include <sys/types.h>  // pid_t

#include <chrono>
#include <optional>
#include <system_error>

#include "tests/golden_live/unique_fd.hpp"

namespace golden_live {

/// How long a process group asked to end (SIGTERM) has before it is killed.
inline constexpr std::chrono::milliseconds kTerminationGrace{1000};

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Wait { exited, timed_out, cancelled };

  /// Takes charge of `pid`, which leads its own process group. The child is
  /// reaped only by `reap`: until then its process id, and so its group id,
  /// cannot be taken by another process.
  explicit ChildProcess(pid_t pid);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  /// Kills what is left of the group and reaps the child.
  ~ChildProcess();

  /// Waits until the child has exited (without reaping it), `deadline`
  /// passed, or `cancel_fd` (when not -1) polls readable. Sets `error` when
  /// waiting fails.
  Wait wait_exit(std::optional<Clock::time_point> deadline, int cancel_fd, std::error_code& error);

  /// Asks the whole group to end (SIGTERM), gives the child
  /// `kTerminationGrace` to exit, then kills the group (SIGKILL) and waits
  /// for the child.
  void end_group();

  /// Kills every process left in the group (SIGKILL). A member that left
  /// the group (a session of its own) is out of reach.
  void kill_group();

  /// Reaps the child; its wait status.
  int reap();

 private:
  pid_t pid_;
  UniqueFd pidfd_;  // polls readable when the child exits; invalid where unsupported
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace golden_live
