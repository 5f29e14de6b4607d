#include "tests/golden_live/atomic_file.hpp"

#include <fcntl.h>     // O_CLOEXEC
#include <stdlib.h>    // mkostemp
#include <sys/stat.h>  // stat, fchmod
#include <unistd.h>    // write, fsync, close, unlink

#include <cerrno>
#include <string>

#include "child_process/unique_fd.hpp"

namespace golden_live {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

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

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

mode_t mode_to_keep(const std::filesystem::path& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  return 0644;
}

}  // namespace

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::string pattern = path.native() + ".tmpXXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return last_error();
  child_process::UniqueFd file(fd);
  TempFile temp(pattern);
  if (::fchmod(file.get(), mode_to_keep(path)) != 0) return last_error();
  if (std::error_code error = write_all(file.get(), bytes)) return error;
  if (::fsync(file.get()) != 0) return last_error();
  // A failed close may be the first report of a failed write.
  if (::close(file.release()) != 0) return last_error();
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return last_error();
  temp.keep();
  return {};
}

}  // namespace golden_live
