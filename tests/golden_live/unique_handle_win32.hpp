#pragma once
/// A move-only owner of one Windows handle, closed when the owner goes: the
/// suite's Windows file code holds every handle in one.

#include <windows.h>

#include <system_error>
#include <utility>

namespace golden_live {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  /// Hands the handle to the caller, who closes it.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  /// Closes the handle now; false when closing failed (for a file written
  /// to, the first report of a failed write).
  bool close() {
    if (!valid()) return true;
    return ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
  }
  void reset() { close(); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

/// The calling thread's last Windows error as an error code.
inline std::error_code last_windows_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

}  // namespace golden_live
