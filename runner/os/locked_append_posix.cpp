#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat
#include <unistd.h>    // pread, write, close

#include <cerrno>

#include "runner/os/last_errno_posix.hpp"
#include "runner/os/locked_append.hpp"

namespace runner {
namespace {

// Closes the descriptor, which lets the lock go.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

[[nodiscard]] std::error_code lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return last_errno();
  }
  return {};
}

[[nodiscard]] std::error_code read_all(int fd, std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return last_errno();
    if (got == 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// One write where the system allows, so that another process's appending
// without the lock cannot come between the parts.
[[nodiscard]] std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return last_errno();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

std::error_code append_locked(const std::string& path,
                              const std::function<std::string(const HeldText& held)>& compose) {
  // What is not a regular file is written, never read.
  struct stat status {};
  const bool other = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  int opened;
  do {
    opened =
        ::open(path.c_str(), (other ? O_WRONLY : O_RDWR | O_CREAT) | O_APPEND | O_CLOEXEC, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return last_errno();
  const Descriptor file(opened);
  if (::fstat(file.get(), &status) != 0) return last_errno();
  std::string text;
  HeldText held;
  if (S_ISREG(status.st_mode)) {
    if (std::error_code error = lock(file.get())) return error;
    // Read under the lock: the size may have grown while it was awaited.
    if (::fstat(file.get(), &status) != 0) return last_errno();
    held.size = static_cast<std::uint64_t>(status.st_size);
    if (held.size <= kMaxReadBeforeAppend) {
      if (std::error_code error = read_all(file.get(), text)) return error;
      held.size = text.size();
    }
    held.text = text;
  }
  return write_all(file.get(), compose(held));
}

}  // namespace runner
