#include "tests/golden_live/child_process.hpp"

#include <poll.h>         // poll
#include <signal.h>       // kill
#include <sys/syscall.h>  // SYS_pidfd_open
#include <sys/wait.h>     // waitid, waitpid
#include <unistd.h>       // syscall

#include <algorithm>
#include <cerrno>
#include <thread>

namespace golden_live {
namespace {

// Where the kernel has no process descriptors, the exit is polled this often.
constexpr std::chrono::milliseconds kExitPollInterval{10};

int poll_timeout(std::optional<ChildProcess::Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - ChildProcess::Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

// The process descriptor is close-on-exec from birth. (glibc's own wrapper
// is declared without C linkage in its 2.36 header.)
int open_pidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid) : pid_(pid), pidfd_(open_pidfd(pid)) {}

ChildProcess::~ChildProcess() {
  if (reaped_) return;
  kill_group();
  reap();
}

ChildProcess::Wait ChildProcess::wait_exit(std::optional<Clock::time_point> deadline, int cancel_fd,
                                           std::error_code& error) {
  error.clear();
  for (;;) {
    // WNOWAIT leaves the child a zombie: its id stays ours until `reap`.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      error = std::error_code(errno, std::system_category());
      return Wait::exited;
    }
    if (info.si_pid == pid_) return Wait::exited;
    if (readable(cancel_fd)) return Wait::cancelled;
    const int timeout = poll_timeout(deadline);
    if (deadline && timeout == 0) return Wait::timed_out;
    if (!pidfd_.valid()) {
      const int slice = static_cast<int>(kExitPollInterval.count());
      std::this_thread::sleep_for(
          std::chrono::milliseconds(timeout < 0 ? slice : std::min(timeout, slice)));
      continue;
    }
    pollfd entries[2] = {{pidfd_.get(), POLLIN, 0}, {cancel_fd, POLLIN, 0}};
    if (::poll(entries, cancel_fd < 0 ? 1 : 2, timeout) < 0 && errno != EINTR) {
      error = std::error_code(errno, std::system_category());
      return Wait::exited;
    }
  }
}

void ChildProcess::end_group() {
  ::kill(-pid_, SIGTERM);
  std::error_code ignored;
  if (wait_exit(Clock::now() + kTerminationGrace, -1, ignored) == Wait::exited && !ignored) {
    kill_group();  // members that outlived the child
    return;
  }
  kill_group();
  (void)wait_exit(std::nullopt, -1, ignored);
}

void ChildProcess::kill_group() {
  // The unreaped child keeps the group id taken, so this never reaches a
  // group that another process has made since.
  if (!reaped_) ::kill(-pid_, SIGKILL);
}

int ChildProcess::reap() {
  if (reaped_) return status_;
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return status_;
}

}  // namespace golden_live
