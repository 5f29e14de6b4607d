// glibc lets a FILE be made of a write function: fopencookie.

#include <sys/types.h>  // ssize_t

#include <cstdio>
#include <cstdlib>  // std::abort

#include "runner/exec/c_stream_capture.hpp"

namespace runner::detail {
namespace {

// The cookie names the real stream's slot.
ssize_t cookie_write(void* cookie, const char* data, std::size_t size) {
  return static_cast<ssize_t>(
      dispatch_write(*static_cast<const std::atomic<std::FILE*>*>(cookie), data, size));
}

std::FILE* open_dispatch_file(const std::atomic<std::FILE*>& slot) {
  cookie_io_functions_t functions{};
  functions.write = cookie_write;
  std::FILE* file = fopencookie(const_cast<std::atomic<std::FILE*>*>(&slot), "w", functions);
  if (file == nullptr) {
    std::fputs("runner: cannot create the capture stream\n", stderr);
    std::abort();
  }
  // Unbuffered: each printf reaches the dispatch at once, in order with the
  // iostream writes of the same thread.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

bool captures_c_streams() {
  return true;
}

void dispatch_c_streams(const std::atomic<std::FILE*>& real_out,
                        const std::atomic<std::FILE*>& real_err) {
  stdout = open_dispatch_file(real_out);
  stderr = open_dispatch_file(real_err);
}

void restore_c_streams(std::FILE* out, std::FILE* err) {
  std::FILE* dispatch_out = stdout;
  std::FILE* dispatch_err = stderr;
  stdout = out;
  stderr = err;
  std::fclose(dispatch_out);
  std::fclose(dispatch_err);
}

}  // namespace runner::detail
