#pragma once
/// Makes writes to regular files fail the way a full disk does, without a
/// device node to fill: while a `FileSizeLimit` lives, the process may not
/// grow a file past its byte limit, and a write beyond it fails with EFBIG
/// instead of raising SIGXFSZ. Pipes and terminals are not limited.

#include <signal.h>        // sigaction
#include <sys/resource.h>  // rlimit

namespace test_support {

class FileSizeLimit {
 public:
  /// Lowers the process's file size limit to `bytes`. Throws
  /// `std::system_error` when the limit or the signal cannot be set.
  explicit FileSizeLimit(rlim_t bytes);
  /// Puts back the limit and SIGXFSZ's action as they were.
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_limit_{};
  struct sigaction saved_action_ {};
};

}  // namespace test_support
