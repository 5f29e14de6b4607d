/*
 * Redirects descriptors 1 and 2 themselves rather than the `FILE` objects, so that writes by any
 * route end up in the temporary files. `finish` restores the descriptors before it reads and
 * removes the files.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>  // mkstemp
#include <fstream>
#include <sstream>

#include "runner/exec/capture_test.hpp"

namespace runner {
namespace {

int redirect(int fd, int& saved, std::string& path) {
  // A writable array, because `mkstemp` replaces the X's with the name it chose.
  char name[] = "/tmp/capture_testXXXXXX";
  const int file = ::mkstemp(name);
  path = name;
  saved = ::dup(fd);
  ::dup2(file, fd);
  return file;
}

std::string read_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ::unlink(path.c_str());
  return text.str();
}

}  // namespace

RedirectedStandardStreams::RedirectedStandardStreams() {
  // Bytes still buffered from before belong to the old destination, so they must leave before the
  // descriptors change.
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = redirect(1, saved_out_, out_path_);
  err_ = redirect(2, saved_err_, err_path_);
}

std::pair<std::string, std::string> RedirectedStandardStreams::finish() {
  restore();
  return {read_and_remove(out_path_), read_and_remove(err_path_)};
}

void RedirectedStandardStreams::restore() {
  // `finish` restores and the destructor calls this again; a second pass would close descriptor
  // numbers that may by then belong to something else.
  if (restored_) return;
  restored_ = true;
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out_, 1);
  ::dup2(saved_err_, 2);
  ::close(saved_out_);
  ::close(saved_err_);
  ::close(out_);
  ::close(err_);
}

}  // namespace runner
