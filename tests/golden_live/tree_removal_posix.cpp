#include <dirent.h>    // getdents64, dirent64
#include <fcntl.h>     // openat, O_NOFOLLOW
#include <sys/stat.h>  // fstat, fchmod, fchmodat
#include <unistd.h>    // unlinkat

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {
namespace {

constexpr mode_t kOwnerAll = S_IRWXU;
// Room for the entries of one read; a sandbox's directories hold a few.
constexpr std::size_t kEntryBufferBytes = 4096;

// One open directory of the walk: its entries as the kernel hands them out
// a buffer at a time, and where to unlink it from once it is empty.
class OpenDirectory {
 public:
  OpenDirectory(child_process::UniqueHandle fd, int parent_fd, std::string name)
      : fd_(std::move(fd)),
        parent_fd_(parent_fd),
        name_(std::move(name)),
        buffer_(std::make_unique_for_overwrite<char[]>(kEntryBufferBytes)) {}

  int fd() const { return fd_.get(); }
  int parent_fd() const { return parent_fd_; }
  const std::string& name() const { return name_; }

  // The next entry; null at the end or when the directory cannot be read.
  // Once the entries read so far are used up, the directory is first
  // removed: it succeeds when they were all it held, and saves a read that
  // would only say so (`removed()`).
  const dirent64* next() {
    if (next_ == end_) {
      if (reads_ > 0 && ::unlinkat(parent_fd_, name_.c_str(), AT_REMOVEDIR) == 0) {
        removed_ = true;
        return nullptr;
      }
      ssize_t count = -1;
      do {
        count = ::getdents64(fd_.get(), buffer_.get(), kEntryBufferBytes);
      } while (count < 0 && errno == EINTR);
      ++reads_;
      if (count <= 0) return nullptr;
      next_ = 0;
      end_ = static_cast<std::size_t>(count);
    }
    const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + next_);
    next_ += entry->d_reclen;
    return entry;
  }

  bool removed() const { return removed_; }

 private:
  child_process::UniqueHandle fd_;
  int parent_fd_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  int reads_ = 0;
  bool removed_ = false;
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
  child_process::UniqueHandle fd(open_writable_directory(parent_fd, name));
  if (!fd.valid()) return false;
  walk.emplace_back(std::move(fd), parent_fd, name);
  return true;
}

bool is_directory_entry(int parent_fd, const dirent64& entry) {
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
    std::vector<OpenDirectory> walk;
    if (!push_directory(walk, parent.get(), top.c_str())) {
      // A file or a link in the tree's place goes as it is.
      ::unlinkat(parent.get(), top.c_str(), 0);
      return;
    }
    while (!walk.empty()) {
      OpenDirectory& current = walk.back();
      const dirent64* entry = current.next();
      if (entry == nullptr) {
        // Done with this directory (or unable to read on): remove it, which
        // fails harmlessly when something was left in it.
        const int parent_fd = current.parent_fd();
        const std::string name = current.name();
        const bool removed = current.removed();
        walk.pop_back();
        if (!removed) ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
        continue;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      if (is_directory_entry(current.fd(), *entry)) {
        const std::string name = entry->d_name;  // the push may move `current`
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
