#pragma once
// The error a failed POSIX call left in errno.

#include <cerrno>
#include <system_error>

namespace golden_live {

inline std::error_code errno_error() {
  return {errno, std::system_category()};
}

}  // namespace golden_live
