#pragma once
// The error the calling thread's last failed system call left (errno).

#include <cerrno>
#include <system_error>

namespace golden_live {

[[nodiscard]] inline std::error_code last_os_error() {
  return {errno, std::system_category()};
}

}  // namespace golden_live
