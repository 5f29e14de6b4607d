#include "runner/report/file_output.hpp"

#include <cerrno>
#include <system_error>

namespace runner {
namespace {

[[noreturn]] void throw_errno(const std::string& path) {
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), path);
}

}  // namespace

FileOutput::FileOutput(const std::string& path) : path_(path) {
  // "e": close-on-exec from the start, so no case's child inherits it.
  file_.reset(std::fopen(path.c_str(), "we"));
  if (!file_) throw_errno(path_);
}

void FileOutput::write(std::string_view text) {
  errno = 0;
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
    throw_errno(path_);
  }
}

void FileOutput::close() {
  if (!file_) return;
  errno = 0;
  const int result = std::fclose(file_.release());
  if (result != 0) throw_errno(path_);
}

}  // namespace runner
