// Return addresses through glibc's unwinder.

#include <execinfo.h>  // backtrace

#include <climits>  // INT_MAX

#include "runner/exec/backtrace.hpp"

namespace runner {

void prepare_stack_capture() {
  // The first call loads the unwinder (libgcc_s in a dynamic link), which
  // allocates: done here, never first in a signal handler.
  void* frame = nullptr;
  (void)::backtrace(&frame, 1);
}

std::size_t capture_frames(std::span<void*> frames) {
  const int room = frames.size() > INT_MAX ? INT_MAX : static_cast<int>(frames.size());
  const int count = ::backtrace(frames.data(), room);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace runner
