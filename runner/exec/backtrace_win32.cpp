// Return addresses through the system's stack walk.

#include <windows.h>

#include "runner/exec/backtrace.hpp"

namespace runner {

void prepare_stack_capture() {}

std::size_t capture_frames(std::span<void*> frames) {
  const ULONG room = frames.size() > 62 ? 62 : static_cast<ULONG>(frames.size());
  return RtlCaptureStackBackTrace(0, room, frames.data(), nullptr);
}

}  // namespace runner
