// Return addresses through the system's stack walk.

#include <windows.h>

#include "runner/exec/backtrace.hpp"

namespace runner {

void prepare_stack_capture() {}

std::size_t capture_frames(std::span<void*> frames) {
  // At most 62 frames are asked for: a span of 100 gets no more than its first 62 entries filled,
  // and the count answered says how many.
  const ULONG room = frames.size() > 62 ? 62 : static_cast<ULONG>(frames.size());
  return RtlCaptureStackBackTrace(0, room, frames.data(), nullptr);
}

std::size_t interrupted_frame(std::span<void* const> frames, const void* context) {
  if (context == nullptr) return 0;
  // `Rip` is the x64 program counter; only a frame with exactly this address matches.
  const auto pc = reinterpret_cast<void*>(static_cast<const CONTEXT*>(context)->Rip);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] == pc) return i;
  }
  return 0;
}

}  // namespace runner
