#pragma once
/// Appending to a file that other processes append to at the same time,
/// such as the job summary a CI system gives every process of a step: each
/// one reads what the file holds and adds its text after it whole, while
/// the others wait. The system calls are in locked_append_posix.cpp and
/// locked_append_win32.cpp.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace runner {

/// The most of a file `append_locked` reads for its composer; a larger file
/// is not read.
inline constexpr std::uint64_t kMaxReadBeforeAppend = 4 * 1024 * 1024;

/// What the file held when the lock was taken: all of it, unless it is
/// larger than `kMaxReadBeforeAppend` or not a regular file (a pipe, a
/// device, which are never read); then `text` is empty.
struct HeldText {
  std::string_view text;
  std::uint64_t size = 0;  // in bytes; 0 for what is not a regular file
};

/// Opens `path` (UTF-8; made when missing, with the mode a new file gets),
/// takes an exclusive lock on a regular file (every process appending this
/// way waits for it), appends what `compose` answers for what the file
/// holds, and lets go. Nothing already in the file is changed.
[[nodiscard]] std::error_code append_locked(
    const std::string& path, const std::function<std::string(const HeldText& held)>& compose);

}  // namespace runner
