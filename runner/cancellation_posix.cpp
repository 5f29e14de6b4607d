// A cancellation's wait handle on POSIX: a pipe whose read end turns
// readable when one byte is written.

#include <fcntl.h>   // O_CLOEXEC, O_NONBLOCK
#include <unistd.h>  // pipe2, write, close

#include <cerrno>

#include "runner/cancellation.hpp"

namespace runner {

const WaitHandle Cancellation::kNoWaitHandle = -1;

void Cancellation::open_handles(std::error_code& error) noexcept {
  error.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::error_code(errno, std::system_category());
    return;
  }
  wait_ = fds[0];
  wake_ = fds[1];
}

void Cancellation::wake() noexcept {
  if (wake_ == kNoWaitHandle) return;
  // The byte is never read: the read end stays readable for every poller.
  const char byte = 1;
  const int saved_errno = errno;  // a signal handler must leave errno as it found it
  while (::write(wake_, &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

void Cancellation::close_handles() noexcept {
  if (wait_ != kNoWaitHandle) ::close(wait_);
  if (wake_ != kNoWaitHandle) ::close(wake_);
}

}  // namespace runner
