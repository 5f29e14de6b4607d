#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/file_bytes.hpp"
#include "tests/golden_live/last_os_error_win32.hpp"

namespace golden_live {

using child_process::UniqueHandle;
namespace {

// Others may read, write, rename and delete the file while it is open, as
// on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}

DWORD chunk_of(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

}  // namespace

RegularFileReader RegularFileReader::open(const std::filesystem::path& path,
                                          std::error_code& error) {
  // A directory cannot be opened without backup semantics: it fails here
  // with the system's "access denied".
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    error = last_os_error();
    return {};
  }
  switch (::GetFileType(file.get())) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:  // a named pipe, Windows' FIFO
      error = not_a_regular_file(FileKind::fifo);
      return {};
    case FILE_TYPE_CHAR:  // NUL, CON, a serial port
      error = not_a_regular_file(FileKind::character_device);
      return {};
    default:
      error = not_a_regular_file(FileKind::special);
      return {};
  }
  RegularFileReader reader;
  // The handle is kept as a number; INVALID_HANDLE_VALUE is -1, the closed
  // state.
  reader.native_ = reinterpret_cast<std::intptr_t>(file.release());
  return reader;
}

std::size_t RegularFileReader::read(char* buffer, std::size_t size, std::error_code& error) {
  DWORD count = 0;
  if (!::ReadFile(handle_of(native_), buffer, chunk_of(size), &count, nullptr)) {
    error = last_os_error();
    return 0;
  }
  return count;
}

void RegularFileReader::close() {
  if (native_ != -1) ::CloseHandle(handle_of(std::exchange(native_, -1)));
}

std::error_code write_bytes(const std::filesystem::path& path, std::string_view content) {
  const UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return last_os_error();
  while (!content.empty()) {
    DWORD written = 0;
    if (!::WriteFile(file.get(), content.data(), chunk_of(content.size()), &written, nullptr))
      return last_os_error();
    content.remove_prefix(written);
  }
  return {};
}

}  // namespace golden_live
