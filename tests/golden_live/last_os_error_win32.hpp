#pragma once
// The error the calling thread's last failed system call left
// (GetLastError).

#include <windows.h>

#include <system_error>

namespace golden_live {

[[nodiscard]] inline std::error_code last_os_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

}  // namespace golden_live
