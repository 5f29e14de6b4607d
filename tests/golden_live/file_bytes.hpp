#pragma once
/// Files as bytes: read only from a regular file, so that nothing given in
/// a file's place (a FIFO, which would block the case for good, a device
/// such as /dev/zero, which never ends) can hang the suite or fill its
/// memory; and written whole. The system calls are in file_bytes_posix.cpp
/// and file_bytes_win32.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace golden_live {

/// What stands at a path instead of a regular file.
/// (Each is a nonzero error value.)
enum class FileKind { fifo = 1, character_device, block_device, socket, special };

/// The error of a read refused because the path is not a regular file; its
/// message says what it is instead: "not a regular file but a FIFO".
[[nodiscard]] std::error_code not_a_regular_file(FileKind kind);

/// A regular file open for reading, closed when it goes. Movable, not
/// copyable.
class RegularFileReader {
 public:
  /// Opens `path` (a link is followed) without blocking and looks at the
  /// kind of what was opened: anything but a regular file gives a
  /// `not_a_regular_file` error, a directory the system's error for it.
  /// Sets `error` and returns a closed reader when it cannot be read.
  static RegularFileReader open(const std::filesystem::path& path, std::error_code& error);

  RegularFileReader() = default;
  RegularFileReader(RegularFileReader&& other) noexcept;
  RegularFileReader& operator=(RegularFileReader&& other) noexcept;
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;
  ~RegularFileReader();

  /// Reads up to `size` bytes into `buffer`; 0 at the end of the file, or
  /// with `error` set when reading failed.
  std::size_t read(char* buffer, std::size_t size, std::error_code& error);

 private:
  void close();

  // The descriptor, or on Windows the handle; -1 when closed.
  std::intptr_t native_ = -1;
};

/// The whole content of `path` as bytes; `error` is set when it cannot be
/// read (`RegularFileReader::open` says what is refused).
std::string read_bytes(const std::filesystem::path& path, std::error_code& error);

/// Writes `content` to `path`, creating or truncating it.
[[nodiscard]] std::error_code write_bytes(const std::filesystem::path& path,
                                          std::string_view content);

}  // namespace golden_live
