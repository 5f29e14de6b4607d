// The Windows C runtime cannot make a FILE of a write function, and its
// `stdout` and `stderr` cannot be reassigned: the C streams stay uncaptured.

#include "runner/exec/c_stream_capture.hpp"

namespace runner::detail {

bool captures_c_streams() {
  return false;
}

void dispatch_c_streams(const std::atomic<std::FILE*>&, const std::atomic<std::FILE*>&) {}

void restore_c_streams(std::FILE*, std::FILE*) {}

}  // namespace runner::detail
