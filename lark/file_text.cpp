/*
 * Reads and replaces whole files, handing failures back as values. A read checks the file's type
 * and size before opening it; a write goes to a temporary file that takes the target's name only
 * after it has been closed without error.
 */
#include "lark/file_text.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lark/process_probe.hpp"

namespace lark {
namespace fs = std::filesystem;
namespace {

// Why a file stream failed: a stream keeps no error code, but the system
// call under it left errno (cleared before the stream was opened); an
// input/output error where it left none.
[[nodiscard]] std::error_code stream_error() {
  if (errno != 0) return {errno, std::generic_category()};
  return std::make_error_code(std::errc::io_error);
}

}  // namespace

std::variant<std::string, FileError> read_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // Tested before `error`, since a missing path can set both; in the other order it would come
  // back with `missing` false.
  if (status.type() == fs::file_type::not_found) return FileError{true, error.message()};
  if (error) return FileError{false, error.message()};
  if (status.type() != fs::file_type::regular) return FileError{false, "not a regular file"};
  const auto size = fs::file_size(path, error);
  if (error) return FileError{false, error.message()};
  // A file of exactly 1048576 bytes still passes; one byte more is refused.
  if (size > kMaxFileSize) return FileError{false, "larger than 1 MiB"};

  std::ifstream in(path, std::ios::binary);
  if (!in) return FileError{false, "cannot open for reading"};
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return FileError{false, "read error"};
  return content;
}

std::error_code write_file(const fs::path& path, const std::string& content) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return error;

  fs::path temporary = path;
  // The process id keeps two processes that write the same path from sharing a temporary file.
  temporary += ".tmp-" + std::to_string(this_process_id());
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return stream_error();
    out << content;
    // Closing flushes what is still buffered, so a full disk may show only here, after `<<` seemed
    // to succeed.
    out.close();
    if (!out) {
      error = stream_error();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return error;
    }
  }
  fs::rename(temporary, path, error);
  if (error) {
    // A separate code, so that the cleanup cannot overwrite the rename's error, which is returned
    // below.
    std::error_code ignored;
    fs::remove(temporary, ignored);
  }
  return error;
}

}  // namespace lark
