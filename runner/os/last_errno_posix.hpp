#pragma once
/// The error a POSIX call left in errno, as the runner's file calls report
/// it.

#include <cerrno>
#include <system_error>

namespace runner {

[[nodiscard]] inline std::error_code last_errno() {
  return {errno, std::generic_category()};
}

}  // namespace runner
