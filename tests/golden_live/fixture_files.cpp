#include "tests/golden_live/fixture_files.hpp"

#include <fcntl.h>   // open
#include <unistd.h>  // read, write

#include <algorithm>
#include <cerrno>

#include "child_process/unique_fd.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

}  // namespace

std::string read_bytes(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  const child_process::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    error = last_error();
    return {};
  }
  // Read straight into the heap: a case thread's stack may be small.
  constexpr std::size_t kChunk = 65536;
  std::string content;
  for (;;) {
    const std::size_t old_size = content.size();
    content.resize(old_size + kChunk);
    const ssize_t count = ::read(file.get(), content.data() + old_size, kChunk);
    content.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = last_error();
      return {};
    }
  }
}

std::error_code write_bytes(const std::filesystem::path& path, std::string_view content) {
  const child_process::UniqueFd file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return last_error();
  while (!content.empty()) {
    const ssize_t count = ::write(file.get(), content.data(), content.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

void create_dir_all(const std::filesystem::path& path, runner::SourceLocation where) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) runner::fail_unexpected(runner::debug_description(error), where);
}

void write_file(const std::filesystem::path& path, std::string_view content,
                runner::SourceLocation where) {
  if (const std::error_code error = write_bytes(path, content)) {
    runner::fail_unexpected(runner::debug_description(error), where);
  }
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) && !error;
}

std::string read_text(const std::filesystem::path& path, runner::SourceLocation where) {
  std::error_code error;
  std::string content = read_bytes(path, error);
  if (error) runner::fail_unexpected(runner::debug_description(error), where);
  if (!text::is_valid_utf8(content))
    runner::fail_unexpected(std::string(kInvalidUtf8Description), where);
  return content;
}

}  // namespace golden_live
