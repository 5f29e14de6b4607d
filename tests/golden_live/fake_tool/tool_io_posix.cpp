/*
 * Reads the environment and writes unbuffered bytes, with one loop behind both streams.
 */
#include <unistd.h>  // write

#include <cerrno>
#include <cstdlib>  // std::getenv

#include "tests/golden_live/fake_tool/tool_io.hpp"

namespace fake_tool {
namespace {

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // Interrupted before any byte was written, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // A write may take just part of the bytes; the rest go next round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  if (const char* value = std::getenv(name)) return value;
  return std::nullopt;
}

void write_output(std::string_view bytes) {
  write_all(STDOUT_FILENO, bytes);
}

void write_errors(std::string_view bytes) {
  write_all(STDERR_FILENO, bytes);
}

}  // namespace fake_tool
