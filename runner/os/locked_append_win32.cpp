/*
 * Appends to a shared file on Windows under an exclusive lock. The file is opened, locked,
 * measured and, when small enough, read; the composer's answer is then written before the lock
 * goes. The lock and the handle are released by destructors, on the error paths too. What is not a
 * disk file skips lock and reading.
 */
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>  // std::exchange

#include "runner/os/locked_append.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

// Must be called right after the failed call, before another one replaces the thread's last error.
[[nodiscard]] std::error_code last_error() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// Closes the handle, which lets a lock still held go.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  // A copy would close the same handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The whole file, however large it grows.
class WholeFileLock {
 public:
  explicit WholeFileLock(HANDLE file) : file_(file) {
    OVERLAPPED from_start{};
    // From offset 0 over the largest length two DWORDs can give. Without LOCKFILE_FAIL_IMMEDIATELY
    // the call waits for the current holder.
    locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from_start);
  }
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;
  ~WholeFileLock() {
    OVERLAPPED from_start{};
    // Unlocking needs exactly the range that was locked, and only a lock that was taken.
    if (locked_) UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &from_start);
  }
  bool locked() const { return locked_; }

 private:
  HANDLE file_;
  bool locked_;
};

[[nodiscard]] std::error_code read_all(HANDLE file, std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    OVERLAPPED at{};
    // The next read starts at the count of bytes gathered so far, 65536 after one full buffer, so
    // `text` must come in empty.
    at.Offset = static_cast<DWORD>(text.size());
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(text.size()) >> 32);
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, &at)) {
      // A read at an explicit offset reports the end of the file as this error, not as zero bytes.
      if (GetLastError() == ERROR_HANDLE_EOF) return {};
      return last_error();
    }
    if (got == 0) return {};
    text.append(buffer, got);
  }
}

[[nodiscard]] std::error_code write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in a DWORD, so longer text goes out in several writes.
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

std::error_code append_locked(const std::string& path,
                              const std::function<std::string(const HeldText& held)>& compose) {
  // Appending access alone: every write lands at the end of the file.
  const std::filesystem::path native = text::path_from_text(path);
  // Sharing read and write lets other appenders open the file meanwhile and wait at the lock, not
  // fail here. OPEN_ALWAYS makes a missing file.
  const Handle file(CreateFileW(native.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_error();
  std::string text;
  HeldText held;
  // The composer gets empty text and size 0 here.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return write_all(file.get(), compose(held));
  // Declared after `file`, so it is destroyed first and unlocks while the handle is still open.
  const WholeFileLock lock(file.get());
  if (!lock.locked()) return last_error();
  LARGE_INTEGER size{};
  // Asked under the lock, since the file may have grown during the wait.
  if (!GetFileSizeEx(file.get(), &size)) return last_error();
  held.size = static_cast<std::uint64_t>(size.QuadPart);
  if (held.size <= kMaxReadBeforeAppend) {
    if (std::error_code error = read_all(file.get(), text)) return error;
    held.size = text.size();
  }
  // A view into the local `text`, so the composer must not keep it. It stays empty for a file
  // above the limit, whose size is still given.
  held.text = text;
  return write_all(file.get(), compose(held));
}

}  // namespace runner
