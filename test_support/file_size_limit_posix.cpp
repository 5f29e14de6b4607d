/*
 * Holds the whole process under a file size limit while an object lives. The constructor saves the
 * old limit, ignores SIGXFSZ and only then lowers the soft limit; the destructor restores the
 * limit first and the signal action after it. Objects whose lifetimes overlap must end in reverse
 * order, as each puts back what it found.
 */
#include <signal.h>        // sigaction
#include <sys/resource.h>  // rlimit

#include <cerrno>
#include <system_error>

#include "test_support/file_size_limit.hpp"

namespace test_support {

struct FileSizeLimit::Saved {
  rlimit limit{};
  struct sigaction action {};
};

bool FileSizeLimit::supported() {
  return true;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : saved_(std::make_unique<Saved>()) {
  if (::getrlimit(RLIMIT_FSIZE, &saved_->limit) != 0) {
    throw std::system_error(errno, std::system_category(), "getrlimit");
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (::sigaction(SIGXFSZ, &ignore, &saved_->action) != 0) {
    throw std::system_error(errno, std::system_category(), "sigaction");
  }
  rlimit lowered = saved_->limit;
  lowered.rlim_cur =
      static_cast<rlim_t>(bytes);  // the hard limit stays, so the old one can come back
  if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
    // No destructor runs for an object whose constructor throws, so the signal action is put back
    // here.
    const int error = errno;
    ::sigaction(SIGXFSZ, &saved_->action, nullptr);
    throw std::system_error(error, std::system_category(), "setrlimit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_->limit);
  ::sigaction(SIGXFSZ, &saved_->action, nullptr);
}

}  // namespace test_support
