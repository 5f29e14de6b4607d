#include "tests/golden_live/fixture_files.hpp"

#include <fcntl.h>     // open
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, write

#include <algorithm>
#include <cerrno>

#include "child_process/unique_fd.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

// The values are the file type bits of st_mode.
class FileKindCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file kind"; }
  std::string message(int type) const override {
    return "not a regular file but " + std::string(kind_name(static_cast<mode_t>(type)));
  }

 private:
  static std::string_view kind_name(mode_t type) {
    switch (type) {
      case S_IFIFO:
        return "a FIFO";
      case S_IFCHR:
        return "a character device";
      case S_IFBLK:
        return "a block device";
      case S_IFSOCK:
        return "a socket";
      default:
        return "a special file";
    }
  }
};

const FileKindCategory kFileKind;

}  // namespace

std::error_code not_a_regular_file(mode_t mode) {
  return {static_cast<int>(mode & S_IFMT), kFileKind};
}

std::string read_bytes(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  // Without blocking: opening a FIFO for reading would wait for a writer.
  const child_process::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    error = last_error();
    return {};
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    error = last_error();
    return {};
  }
  if (S_ISDIR(status.st_mode)) {
    error = std::error_code(EISDIR, std::system_category());
    return {};
  }
  if (!S_ISREG(status.st_mode)) {
    error = not_a_regular_file(status.st_mode);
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
