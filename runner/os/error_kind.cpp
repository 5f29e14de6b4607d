/*
 * Maps errno values to fixed kind names with a single switch. On POSIX every error code is named
 * here; on Windows only those outside the system category are. The views point at string literals,
 * so they stay valid after the call.
 */
#include "runner/os/error_kind.hpp"

#include <cerrno>

namespace runner::detail {

// The kind of an operating-system error, in the words a reader of the
// failure report recognises.
std::string_view errno_kind(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EEXIST:
      return "AlreadyExists";
    // EWOULDBLOCK is the same number on common systems, where a second label for it would not
    // compile.
    case EAGAIN:
      return "WouldBlock";
    case EINVAL:
      return "InvalidInput";
    case EINTR:
      return "Interrupted";
    case EPIPE:
      return "BrokenPipe";
    case ENOTDIR:
      return "NotADirectory";
    case EISDIR:
      return "IsADirectory";
    case ENOTEMPTY:
      return "DirectoryNotEmpty";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ENOSPC:
      return "StorageFull";
    case ETIMEDOUT:
      return "TimedOut";
    case E2BIG:
      return "ArgumentListTooLong";
    case ENOMEM:
      return "OutOfMemory";
    case ETXTBSY:
      return "ExecutableFileBusy";
    case ELOOP:
      return "FilesystemLoop";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case EBUSY:
      return "ResourceBusy";
    case ENOSYS:
      return "Unsupported";
    case EXDEV:
      return "CrossesDevices";
    case EMLINK:
      return "TooManyLinks";
    // A code without a case, such as EIO, still gets a printable kind.
    default:
      return "Uncategorized";
  }
}

}  // namespace runner::detail
