/*
 * Opens a file, checks its kind on the open descriptor, and only then hands the descriptor to a
 * RegularFileReader, which reads from it and closes it. Errors are set on failure but not cleared
 * on success, so callers clear them first, as read_bytes does.
 */
#include <fcntl.h>     // open
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, write, close

#include <cerrno>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/file_bytes.hpp"
#include "tests/golden_live/last_os_error_posix.hpp"

namespace golden_live {
namespace {

FileKind kind_of(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFIFO:
      return FileKind::fifo;
    case S_IFCHR:
      return FileKind::character_device;
    case S_IFBLK:
      return FileKind::block_device;
    case S_IFSOCK:
      return FileKind::socket;
    default:
      return FileKind::special;
  }
}

}  // namespace

RegularFileReader RegularFileReader::open(const std::filesystem::path& path,
                                          std::error_code& error) {
  // Without blocking: opening a FIFO for reading would wait for a writer.
  child_process::UniqueHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    error = last_os_error();
    return {};
  }
  struct stat status {};
  // Asks about the descriptor, not the path, so the answer holds even if the path is replaced
  // meanwhile.
  if (::fstat(file.get(), &status) != 0) {
    error = last_os_error();
    return {};
  }
  // Opening a directory read-only succeeds, so its error has to be set by hand.
  if (S_ISDIR(status.st_mode)) {
    error = std::error_code(EISDIR, std::system_category());
    return {};
  }
  if (!S_ISREG(status.st_mode)) {
    error = not_a_regular_file(kind_of(status.st_mode));
    return {};
  }
  RegularFileReader reader;
  reader.native_ = file.release();
  return reader;
}

std::size_t RegularFileReader::read(char* buffer, std::size_t size, std::error_code& error) {
  for (;;) {
    const ssize_t count = ::read(static_cast<int>(native_), buffer, size);
    // Zero means the end of the file and leaves `error` alone.
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EINTR) continue;
    error = last_os_error();
    return 0;
  }
}

void RegularFileReader::close() {
  // The exchange marks the reader closed, so a second call does nothing; 0 is a valid descriptor.
  if (native_ >= 0) ::close(static_cast<int>(std::exchange(native_, -1)));
}

std::error_code write_bytes(const std::filesystem::path& path, std::string_view content) {
  const child_process::UniqueHandle file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return last_os_error();
  // Goes on after partial writes. Empty content skips the loop and leaves an empty file.
  while (!content.empty()) {
    const ssize_t count = ::write(file.get(), content.data(), content.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    content.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

}  // namespace golden_live
