#include "tests/golden_live/atomic_file.hpp"

#include <fcntl.h>     // open
#include <sys/stat.h>  // lstat
#include <unistd.h>    // write, fsync, close, unlink

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "child_process/unique_fd.hpp"

namespace golden_live {
namespace {

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

std::string random_suffix() {
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kSuffixAlphabet[pick(source)];
  return suffix;
}

// A new file beside `path`, with the mode the umask gives a new file of
// rw-r--r--; `temp_path` names it. Invalid with errno set when none can be
// made.
child_process::UniqueFd create_temporary(const std::string& path, std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + std::string(kTemporaryMark) + random_suffix();
    child_process::UniqueFd fd(
        ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return child_process::UniqueFd();
}

}  // namespace

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp_path;
  child_process::UniqueFd file = create_temporary(path.native(), temp_path);
  if (!file.valid()) return last_error();
  TempFile temp(temp_path);
  if (std::error_code error = write_all(file.get(), bytes)) return error;
  if (::fsync(file.get()) != 0) return last_error();
  // A failed close may be the first report of a failed write.
  if (::close(file.release()) != 0) return last_error();
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return last_error();
  temp.keep();
  return {};
}

bool is_temporary_name_for(std::string_view name, std::string_view replaced) {
  if (name.size() != replaced.size() + kTemporaryMark.size() + kSuffixLength) return false;
  if (!name.starts_with(replaced) ||
      name.substr(replaced.size(), kTemporaryMark.size()) != kTemporaryMark) {
    return false;
  }
  return std::ranges::all_of(name.substr(name.size() - kSuffixLength), [](char c) {
    return kSuffixAlphabet.find(c) != std::string_view::npos;
  });
}

std::vector<std::filesystem::path> remove_leftover_temporary_files(
    const std::filesystem::path& directory,
    const std::function<bool(std::string_view)>& replaced_name) {
  std::vector<std::filesystem::path> removed;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().native();
    if (name.size() <= kTemporaryMark.size() + kSuffixLength) continue;
    const std::string_view replaced =
        std::string_view(name).substr(0, name.size() - kTemporaryMark.size() - kSuffixLength);
    if (!replaced_name(replaced) || !is_temporary_name_for(name, replaced)) continue;
    // Only what a replacement makes: a regular file, not what a link points at.
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (::unlink(entry.path().c_str()) == 0) removed.push_back(entry.path());
  }
  return removed;
}

}  // namespace golden_live
