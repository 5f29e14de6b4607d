/*
 * Lowers the process's soft file size limit and ignores SIGXFSZ for an object's lifetime, then
 * restores both from the saved values.
 */
#include "test_support/file_size_limit.hpp"

#include <cerrno>
#include <system_error>

namespace test_support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &saved_limit_) != 0) {
    throw std::system_error(errno, std::system_category(), "getrlimit");
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // The signal's default action ends the process, so it is ignored before the limit drops.
  if (::sigaction(SIGXFSZ, &ignore, &saved_action_) != 0) {
    throw std::system_error(errno, std::system_category(), "sigaction");
  }
  rlimit lowered = saved_limit_;
  lowered.rlim_cur = bytes;  // the hard limit stays, so the old one can come back
  if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
    // Kept because the sigaction call that follows may overwrite errno.
    const int error = errno;
    ::sigaction(SIGXFSZ, &saved_action_, nullptr);
    throw std::system_error(error, std::system_category(), "setrlimit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
  ::sigaction(SIGXFSZ, &saved_action_, nullptr);
}

}  // namespace test_support
