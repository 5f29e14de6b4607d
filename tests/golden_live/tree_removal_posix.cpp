#include <dirent.h>    // fdopendir, readdir
#include <fcntl.h>     // openat, O_NOFOLLOW
#include <sys/stat.h>  // fstat, fchmod, fchmodat
#include <unistd.h>    // unlinkat

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {
namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

// One open directory of the walk: its stream, and where to unlink it from
// once it is empty.
class OpenDirectory {
 public:
  OpenDirectory(DIR* stream, int parent_fd, std::string name)
      : stream_(stream), parent_fd_(parent_fd), name_(std::move(name)) {}
  OpenDirectory(OpenDirectory&& other) noexcept
      : stream_(std::exchange(other.stream_, nullptr)),
        parent_fd_(other.parent_fd_),
        name_(std::move(other.name_)) {}
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  OpenDirectory& operator=(OpenDirectory&&) = delete;
  ~OpenDirectory() {
    if (stream_ != nullptr) ::closedir(stream_);
  }

  int fd() const { return ::dirfd(stream_); }
  DIR* stream() const { return stream_; }
  int parent_fd() const { return parent_fd_; }
  const std::string& name() const { return name_; }

 private:
  DIR* stream_;
  int parent_fd_;
  std::string name_;
};

int open_directory(int parent_fd, const char* name) {
  int fd = -1;
  do {
    fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens the directory `name` in `parent_fd` for listing and removing its
// entries, giving its owner read, write and search permission where they are
// missing. A link in the directory's place is never followed: opening it
// fails (O_NOFOLLOW), and so does changing its mode (AT_SYMLINK_NOFOLLOW).
int open_writable_directory(int parent_fd, const char* name) {
  int fd = open_directory(parent_fd, name);
  if (fd < 0 && errno == EACCES) {
    struct stat status {};
    if (::fstatat(parent_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
      return -1;
    if (::fchmodat(parent_fd, name, (status.st_mode & 07777) | kOwnerAll, AT_SYMLINK_NOFOLLOW) != 0)
      return -1;
    fd = open_directory(parent_fd, name);
  }
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && (status.st_mode & kOwnerAll) != kOwnerAll) {
    ::fchmod(fd, (status.st_mode & 07777) | kOwnerAll);
  }
  return fd;
}

bool push_directory(std::vector<OpenDirectory>& walk, int parent_fd, const char* name) {
  const int fd = open_writable_directory(parent_fd, name);
  if (fd < 0) return false;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return false;
  }
  walk.emplace_back(stream, parent_fd, name);
  return true;
}

bool is_directory_entry(int parent_fd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat status {};
  return ::fstatat(parent_fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(status.st_mode);
}

bool is_dot_or_dot_dot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

void remove_tree(const std::filesystem::path& path) noexcept {
  try {
    const child_process::UniqueHandle parent(
        ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return;
    const std::string top = path.filename().native();
    // A file or a link in the tree's place goes at once.
    if (::unlinkat(parent.get(), top.c_str(), 0) == 0 || errno == ENOENT) return;
    std::vector<OpenDirectory> walk;
    if (!push_directory(walk, parent.get(), top.c_str())) return;
    while (!walk.empty()) {
      OpenDirectory& current = walk.back();
      errno = 0;
      const dirent* entry = ::readdir(current.stream());
      if (entry == nullptr) {
        // Done with this directory (or unable to read on): remove it, which
        // fails harmlessly when something was left in it.
        const int parent_fd = current.parent_fd();
        const std::string name = current.name();
        walk.pop_back();
        ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
        continue;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      if (is_directory_entry(current.fd(), *entry)) {
        const std::string name = entry->d_name;  // the push may invalidate `current`
        push_directory(walk, current.fd(), name.c_str());
      } else {
        ::unlinkat(current.fd(), entry->d_name, 0);
      }
    }
  } catch (...) {
    // Out of memory for the walk: what is left stays; a release never fails.
  }
}

}  // namespace golden_live
