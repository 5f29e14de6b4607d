#pragma once
/// The system's name for an open pipe end, file, process or event, and a
/// move-only owner that closes it: a file descriptor on POSIX, a HANDLE on
/// Windows. The shared logic (capture.cpp) only moves them between the
/// platform's calls and never looks inside.

#include <utility>

namespace child_process {

#ifdef _WIN32
using OsHandle = void*;  // a HANDLE; null: none
inline constexpr OsHandle kNoHandle = nullptr;
#else
using OsHandle = int;  // a file descriptor; -1: none
inline constexpr OsHandle kNoHandle = -1;
#endif

/// Whether `handle` names something: on Windows neither null nor
/// INVALID_HANDLE_VALUE, which the calls that open files return on failure.
inline bool is_handle(OsHandle handle) {
#ifdef _WIN32
  return handle != kNoHandle && handle != reinterpret_cast<OsHandle>(static_cast<long long>(-1));
#else
  return handle != kNoHandle;
#endif
}

/// Closes `handle`; false when the system reports a failure (for a file
/// written to, the first report of a failed write). Defined by the
/// platform's file (child_posix.cpp, child_win32.cpp).
bool close_handle(OsHandle handle) noexcept;

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(OsHandle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  OsHandle get() const { return handle_; }
  bool valid() const { return is_handle(handle_); }
  /// Hands the handle to the caller, who closes it.
  OsHandle release() { return std::exchange(handle_, kNoHandle); }
  /// Closes the handle now; false when closing failed. Nothing to close
  /// is no failure.
  bool close() { return !valid() || close_handle(std::exchange(handle_, kNoHandle)); }
  /// Closes the handle now; close errors are of no use to a reader or a
  /// writer that is done.
  void reset() { close(); }

 private:
  OsHandle handle_ = kNoHandle;
};

}  // namespace child_process
