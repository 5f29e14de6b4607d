#include <fcntl.h>     // open
#include <sys/stat.h>  // lstat
#include <unistd.h>    // write, fsync, close, link, unlink

#include <cerrno>
#include <cstdio>  // rename
#include <optional>
#include <string>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/atomic_file.hpp"
#include "tests/golden_live/last_os_error_posix.hpp"

namespace golden_live {
namespace {

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

[[nodiscard]] std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// A new file beside `path`, with the mode the umask gives a new file of
// rw-r--r--; `temp_path` names it. Invalid with errno set when none can be
// made.
child_process::UniqueHandle create_temporary(const std::filesystem::path& path,
                                             std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = temporary_path_for(path).native();
    child_process::UniqueHandle fd(
        ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return child_process::UniqueHandle();
}

// Writes `bytes` to a fresh temporary file beside `path`, flushed to the
// disk and closed; `temp` names it and removes it unless kept.
[[nodiscard]] std::error_code write_temporary(const std::filesystem::path& path,
                                              std::string_view bytes,
                                              std::optional<TempFile>& temp) {
  std::string temp_path;
  child_process::UniqueHandle file = create_temporary(path, temp_path);
  if (!file.valid()) return last_os_error();
  temp.emplace(temp_path);
  if (std::error_code error = write_all(file.get(), bytes)) return error;
  if (::fsync(file.get()) != 0) return last_os_error();
  // A failed close may be the first report of a failed write.
  if (!file.close()) return last_os_error();
  return {};
}

}  // namespace

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::optional<TempFile> temp;
  if (std::error_code error = write_temporary(path, bytes, temp)) return error;
  if (::rename(temp->path().c_str(), path.c_str()) != 0) return last_os_error();
  temp->keep();
  return {};
}

std::error_code create_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::optional<TempFile> temp;
  if (std::error_code error = write_temporary(path, bytes, temp)) return error;
  // A second name for the whole file, refused where the name is taken; the
  // temporary name then goes.
  if (::link(temp->path().c_str(), path.c_str()) != 0) return last_os_error();
  return {};
}

bool remove_regular_file(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace golden_live
