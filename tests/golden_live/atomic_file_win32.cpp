#include <windows.h>

#include <algorithm>
#include <limits>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/atomic_file.hpp"
#include "tests/golden_live/last_os_error_win32.hpp"

namespace golden_live {

using child_process::UniqueHandle;
namespace {

// The temporary file: its handle, closed first, then the file removed unless
// it was renamed into place.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    handle_.reset();
    if (!path_.empty()) ::DeleteFileW(path_.c_str());
  }

  // Creates a new file beside `path`, never opening one that exists.
  bool create(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = temporary_path_for(path);
      handle_ = UniqueHandle(::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
      if (handle_.valid()) {
        path_ = candidate;
        return true;
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }
  HANDLE handle() const { return handle_.get(); }
  bool close() { return handle_.close(); }
  const std::filesystem::path& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  UniqueHandle handle_;
  std::filesystem::path path_;
};

[[nodiscard]] std::error_code write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_os_error();
    bytes.remove_prefix(written);
  }
  return {};
}

// Writes `bytes` to a fresh temporary file beside `path`, flushed to the
// disk, and moves it to `path` with `move_flags` besides write-through.
[[nodiscard]] std::error_code write_and_move(const std::filesystem::path& path,
                                             std::string_view bytes, DWORD move_flags) {
  TempFile temp;
  if (!temp.create(path)) return last_os_error();
  if (std::error_code error = write_all(temp.handle(), bytes)) return error;
  if (!::FlushFileBuffers(temp.handle())) return last_os_error();
  // A failed close may be the first report of a failed write.
  if (!temp.close()) return last_os_error();
  // With replacing, a link at `path` is replaced by the file; the link's
  // target is left alone. Without, a taken name is refused.
  if (!::MoveFileExW(temp.path().c_str(), path.c_str(), move_flags | MOVEFILE_WRITE_THROUGH)) {
    return last_os_error();
  }
  temp.keep();
  return {};
}

}  // namespace

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return write_and_move(path, bytes, MOVEFILE_REPLACE_EXISTING);
}

std::error_code create_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  return write_and_move(path, bytes, 0);
}

bool remove_regular_file(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes &
      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
    return false;
  return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace golden_live
