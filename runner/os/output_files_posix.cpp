/*
 * Opens, creates, locks, renames and removes output files through POSIX calls. The functions that
 * open a file go through open_retrying, which gives a descriptor or -1 with errno, and stream_of
 * turns that into a stdio stream or an error code. An exclusive flock taken at creation marks a
 * file as in use, and remove_abandoned_file tests for it by asking for the same lock. The path to
 * unlink in a crash is copied beforehand into an atomic pointer, so the dying process only loads
 * it and calls unlink.
 */
#include <dirent.h>    // opendir
#include <fcntl.h>     // open
#include <stdlib.h>    // realpath
#include <sys/file.h>  // flock
#include <sys/stat.h>  // stat
#include <unistd.h>    // close, unlink

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>  // std::free
#include <cstring>  // strdup
#include <memory>

#include "runner/os/last_errno_posix.hpp"
#include "runner/os/output_files.hpp"

namespace runner {
namespace {

// Opens with `flags`, retrying an interrupted open; -1 with errno.
int open_retrying(const std::string& path, int flags) {
  int fd;
  do {
    // O_CLOEXEC is part of the open itself, so a fork and exec on another thread cannot slip in
    // between. The umask cuts down the mode: with 022 a new file gets 0644.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes over the descriptor: fclose on the stream closes it later, and a failure closes it here. A
// negative fd is reported from errno, so nothing that changes errno may run between the failed
// open and this call.
std::FILE* stream_of(int fd, std::error_code& error) {
  if (fd < 0) {
    error = last_errno();
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    // Read before close, which may overwrite errno.
    error = last_errno();
    ::close(fd);
    return nullptr;
  }
  error.clear();
  return file;
}

}  // namespace

std::string resolved_path(const std::string& path) {
  // With a null buffer realpath allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

bool names_other_than_a_regular_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::FILE* open_for_writing(const std::string& path, std::error_code& error) {
  return stream_of(open_retrying(path, O_WRONLY | O_CREAT | O_TRUNC), error);
}

std::FILE* create_new_file(const std::string& path, std::error_code& error) {
  const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL);
  // Held while open; the lock goes with the last descriptor, even when the
  // process is killed.
  if (fd >= 0) (void)::flock(fd, LOCK_EX | LOCK_NB);
  std::FILE* file = stream_of(fd, error);
  // O_EXCL means this call made the name, so removing it cannot hit an older file.
  if (file == nullptr && fd >= 0) ::unlink(path.c_str());
  return file;
}

bool names_taken(const std::error_code& error) {
  return error == std::errc::file_exists;
}

std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> files_beside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept: "out/a.xml" lists "out/" and yields "out/b.xml", while "a.xml" lists "."
  // and yields bare names.
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  std::vector<std::string> paths;
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return paths;
  while (const dirent* entry = ::readdir(listing)) paths.push_back(prefix + entry->d_name);
  ::closedir(listing);
  return paths;
}

namespace {
// Made by the setter, never freed while published: a dying thread may read it.
std::atomic<char*> g_removed_at_crash{nullptr};
}  // namespace

void set_file_removed_at_crash(const std::string& path) {
  char* made = path.empty() ? nullptr : ::strdup(path.c_str());
  // Swapped out before it is freed, so that a later load cannot pick up the freed pointer.
  char* previous = g_removed_at_crash.exchange(made);
  std::free(previous);
}

void remove_file_at_crash() {
  if (const char* path = g_removed_at_crash.load()) ::unlink(path);
}

std::error_code remove_abandoned_file(const std::string& path) {
  const int fd = open_retrying(path, O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return last_errno();
  std::error_code error;
  // The unlink runs only once the lock is held; LOCK_NB makes a held lock fail at once instead of
  // waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::unlink(path.c_str()) != 0) error = last_errno();
  ::close(fd);
  return error;
}

std::error_code touch_file(const std::string& path) {
  // Without O_TRUNC an existing file keeps its contents.
  const int fd = open_retrying(path, O_WRONLY | O_CREAT);
  if (fd < 0) return last_errno();
  ::close(fd);
  return {};
}

std::error_code replace_file(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return last_errno();
  return {};
}

std::error_code remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_errno();
  return {};
}

}  // namespace runner
