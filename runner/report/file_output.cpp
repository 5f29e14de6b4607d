#include "runner/report/file_output.hpp"

#include <fcntl.h>     // open
#include <stdlib.h>    // realpath
#include <sys/stat.h>  // stat
#include <unistd.h>    // close, unlink

#include <cerrno>
#include <random>
#include <system_error>

#include "runner/exec/file_error.hpp"

namespace runner {
namespace {

// Where the report goes: the target of a link, or the path itself.
std::string resolved(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

bool names_other_than_a_regular_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Six random letters or digits.
std::string random_suffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(source)];
  return suffix;
}

// A new file beside `path`, with the mode a new file gets (0666 less the
// umask) and close-on-exec, so no case's child inherits it; -1 with errno.
int create_beside(const std::string& path, std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp" + random_suffix();
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

FileOutput::FileOutput(const std::string& path, std::string_view setting)
    : given_path_(path), path_(resolved(path)), setting_(setting) {
  if (names_other_than_a_regular_file(path_)) {
    file_.reset(std::fopen(path_.c_str(), "we"));
    if (!file_) fail("create");
    return;
  }
  const int fd = create_beside(path_, temp_path_);
  if (fd < 0) fail("create");
  file_.reset(::fdopen(fd, "w"));
  if (!file_) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp_path_.c_str());
    errno = error;
    fail("create");
  }
}

FileOutput::~FileOutput() {
  file_.reset();
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void FileOutput::write(std::string_view text) {
  errno = 0;
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
    fail("write");
  }
}

void FileOutput::complete() {
  if (!file_) return;
  errno = 0;
  if (std::fclose(file_.release()) != 0) fail("write");
  if (temp_path_.empty()) return;
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) fail("rename onto");
  temp_path_.clear();
}

void FileOutput::fail(std::string_view action) const {
  const int code = errno != 0 ? errno : EIO;
  throw FileError(std::error_code(code, std::generic_category()), action, setting_, given_path_);
}

}  // namespace runner
