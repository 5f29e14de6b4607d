/*
 * The Windows counterpart of the redirection: descriptors 1 and 2 are duplicated, pointed at
 * temporary files and later put back. `finish` restores first, which flushes the last bytes into
 * the files, then reads and removes them.
 */
#include <fcntl.h>
#include <io.h>       // _dup, _dup2, _close, _open
#include <process.h>  // _getpid
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner/exec/capture_test.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

int redirect(int fd, int& saved, std::string& path, const char* name) {
  // The process id keeps test processes running at once apart, and `name` keeps the two files of
  // one process apart.
  path = text::path_text(std::filesystem::temp_directory_path() /
                         (std::string("capture_test_") + name + std::to_string(_getpid())));
  // Binary, so that "\n" is not written as "\r\n" and the tests can compare exact text; truncated,
  // so that a leftover file of the same name adds nothing.
  const int file =
      _open(path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  saved = _dup(fd);
  _dup2(file, fd);
  return file;
}

std::string read_and_remove(const std::string& path) {
  std::string text;
  {
    // The inner scope closes the file before `remove`, for Windows refuses to delete a file that
    // is open this way.
    std::ifstream in(text::path_from_text(path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
  }
  std::filesystem::remove(text::path_from_text(path));
  return text;
}

}  // namespace

RedirectedStandardStreams::RedirectedStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = redirect(1, saved_out_, out_path_, "out");
  err_ = redirect(2, saved_err_, err_path_, "err");
}

std::pair<std::string, std::string> RedirectedStandardStreams::finish() {
  restore();
  return {read_and_remove(out_path_), read_and_remove(err_path_)};
}

void RedirectedStandardStreams::restore() {
  if (restored_) return;
  restored_ = true;
  // Flushed while the descriptors still lead to the files; later, the pending bytes would go to
  // the real streams and be missing from the answer.
  std::fflush(stdout);
  std::fflush(stderr);
  _dup2(saved_out_, 1);
  _dup2(saved_err_, 2);
  _close(saved_out_);
  _close(saved_err_);
  _close(out_);
  _close(err_);
}

}  // namespace runner
