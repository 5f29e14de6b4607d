#pragma once
/// Makes writes to regular files fail the way a full disk does, without a
/// device node to fill: while a `FileSizeLimit` lives, the process may not
/// grow a file past its byte limit, and a write beyond it fails with EFBIG
/// instead of raising SIGXFSZ. Pipes and terminals are not limited.
///
/// POSIX has the limit (file_size_limit_posix.cpp); Windows has none, so
/// there a test asks `supported()` and skips.

#include <cstdint>
#include <memory>

namespace test_support {

class FileSizeLimit {
 public:
  /// Whether the platform can limit the size of the files a process writes.
  static bool supported();

  /// Lowers the process's file size limit to `bytes`. Throws
  /// `std::system_error` when the limit or the signal cannot be set, or the
  /// platform has no such limit.
  explicit FileSizeLimit(std::uint64_t bytes);
  /// Puts back the limit and SIGXFSZ's action as they were.
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct Saved;  // the limit and the signal action to put back
  std::unique_ptr<Saved> saved_;
};

}  // namespace test_support
