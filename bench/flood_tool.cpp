// A stand-in for the tool that floods both output streams: FLOOD_MIB MiB
// (default 200) of text lines to standard output and as much to standard
// error, in turns, then exits with status 0. With FLOOD_SHAPE=line each
// stream is one line of that size, without a line feed. What it prints
// matches no golden file and no expected text, so every case fails on a
// check that shows the whole stream.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool write_all(int fd, const std::string& block) {
  std::size_t done = 0;
  while (done < block.size()) {
    const ssize_t count = ::write(fd, block.data() + done, block.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

int main() {
  const char* setting = std::getenv("FLOOD_MIB");
  const long mib = setting ? std::atol(setting) : 200;
  const char* shape = std::getenv("FLOOD_SHAPE");
  const bool one_line = shape != nullptr && std::string(shape) == "line";
  std::string block;
  while (block.size() < (1u << 20)) block += "flood line of the stand-in, 0123456789 abcdefghij\n";
  block.resize(1u << 20);
  if (one_line) std::replace(block.begin(), block.end(), '\n', ' ');
  for (long i = 0; i < mib; ++i) {
    if (!write_all(1, block) || !write_all(2, block)) return 1;
  }
  return 0;
}
