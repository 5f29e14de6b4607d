#include "runner/cancellation.hpp"

#include <fcntl.h>   // O_CLOEXEC, O_NONBLOCK
#include <unistd.h>  // pipe2, write, close

#include <cerrno>
#include <system_error>

namespace runner {

Cancellation::Cancellation() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::system_category(), "cancellation pipe");
  }
  read_fd_ = fds[0];
  write_fd_ = fds[1];
}

Cancellation::~Cancellation() {
  ::close(read_fd_);
  ::close(write_fd_);
}

void Cancellation::cancel() noexcept {
  if (cancelled_.exchange(true)) return;
  // The byte is never read: the read end stays readable for every poller.
  const char byte = 1;
  const int saved_errno = errno;  // a signal handler must leave errno as it found it
  while (::write(write_fd_, &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

Cancellation& run_cancellation() {
  static Cancellation* const cancellation = new Cancellation;  // outlives detached case threads
  return *cancellation;
}

}  // namespace runner
