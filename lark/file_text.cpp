#include "lark/file_text.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "lark/process_probe.hpp"
#include "text/path_text.hpp"

namespace lark {
namespace fs = std::filesystem;

std::variant<std::string, FileError> read_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return FileError{true, error.message()};
  if (error) return FileError{false, error.message()};
  if (status.type() != fs::file_type::regular) return FileError{false, "not a regular file"};
  const auto size = fs::file_size(path, error);
  if (error) return FileError{false, error.message()};
  if (size > kMaxFileSize) return FileError{false, "larger than 1 MiB"};

  std::ifstream in(path, std::ios::binary);
  if (!in) return FileError{false, "cannot open for reading"};
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return FileError{false, "read error"};
  return content;
}

std::optional<std::string> write_file(const fs::path& path, const std::string& content) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return error.message();

  fs::path temporary = path;
  temporary += ".tmp-" + std::to_string(this_process_id());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot open " + text::path_text(temporary) + " for writing";
    out << content;
    out.close();
    if (!out) {
      fs::remove(temporary, error);
      return "cannot write " + text::path_text(temporary);
    }
  }
  fs::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return error.message();
  }
  return std::nullopt;
}

}  // namespace lark
