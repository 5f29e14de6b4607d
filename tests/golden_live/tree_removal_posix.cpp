#include <dirent.h>    // getdents64, dirent64
#include <fcntl.h>     // openat, O_NOFOLLOW
#include <sys/stat.h>  // fstat, fchmod, fchmodat
#include <unistd.h>    // unlinkat

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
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
  OpenDirectory(child_process::UniqueHandle fd, int parent_fd, std::string name,
                std::filesystem::path path)
      : fd_(std::move(fd)),
        parent_fd_(parent_fd),
        name_(std::move(name)),
        path_(std::move(path)),
        buffer_(std::make_unique_for_overwrite<char[]>(kEntryBufferBytes)) {}

  int fd() const { return fd_.get(); }
  int parent_fd() const { return parent_fd_; }
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }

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
  std::filesystem::path path_;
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

// The first failure of a walk; an entry that is gone already is none.
class FirstFailure {
 public:
  void note(const std::filesystem::path& entry, int error) {
    if (error == ENOENT || failure_) return;
    failure_ = RemovalFailure{entry, {error, std::system_category()}};
  }
  std::optional<RemovalFailure> take() { return std::move(failure_); }

 private:
  std::optional<RemovalFailure> failure_;
};

bool push_directory(std::vector<OpenDirectory>& walk, int parent_fd, const char* name,
                    std::filesystem::path path, FirstFailure& failure) {
  child_process::UniqueHandle fd(open_writable_directory(parent_fd, name));
  if (!fd.valid()) {
    failure.note(path, errno);
    return false;
  }
  walk.emplace_back(std::move(fd), parent_fd, name, std::move(path));
  return true;
}

// Unlinks `name` in the directory `parent_fd`, which is `parent`; the
// failure names the entry (its path is made only then).
void unlink_entry(int parent_fd, const std::filesystem::path& parent, const char* name, int flags,
                  FirstFailure& failure) {
  if (::unlinkat(parent_fd, name, flags) != 0) failure.note(parent / name, errno);
}

bool exists_in(int parent_fd, const char* name) {
  struct stat status {};
  return ::fstatat(parent_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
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

std::optional<RemovalFailure> remove_tree(const std::filesystem::path& path) noexcept {
  try {
    FirstFailure failure;
    const child_process::UniqueHandle parent(
        ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
      if (errno == ENOENT) return std::nullopt;  // nothing there, nothing left
      return RemovalFailure{path, {errno, std::system_category()}};
    }
    const std::string top = path.filename().native();
    std::vector<OpenDirectory> walk;
    if (!push_directory(walk, parent.get(), top.c_str(), path, failure)) {
      // A file or a link in the tree's place goes as it is.
      if (::unlinkat(parent.get(), top.c_str(), 0) == 0 || errno == ENOENT) return std::nullopt;
    }
    while (!walk.empty()) {
      OpenDirectory& current = walk.back();
      const dirent64* entry = current.next();
      if (entry == nullptr) {
        // Done with this directory (or unable to read on): remove it, which
        // fails when something was left in it; that was noted first.
        if (!current.removed()) {
          unlink_entry(current.parent_fd(), current.path().parent_path(), current.name().c_str(),
                       AT_REMOVEDIR, failure);
        }
        walk.pop_back();
        continue;
      }
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      if (is_directory_entry(current.fd(), *entry)) {
        const std::string name = entry->d_name;  // the push may move `current`
        push_directory(walk, current.fd(), name.c_str(), current.path() / name, failure);
      } else {
        unlink_entry(current.fd(), current.path(), entry->d_name, 0, failure);
      }
    }
    if (!exists_in(parent.get(), top.c_str())) return std::nullopt;
    std::optional<RemovalFailure> first = failure.take();
    if (!first) first = RemovalFailure{path, std::make_error_code(std::errc::directory_not_empty)};
    return first;
  } catch (...) {
    // Out of memory for the walk: what is left stays; a release never fails.
    return RemovalFailure{{}, std::make_error_code(std::errc::not_enough_memory)};
  }
}

}  // namespace golden_live
