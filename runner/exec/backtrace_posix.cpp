// Return addresses through glibc's unwinder.

#include <execinfo.h>  // backtrace
#include <ucontext.h>  // ucontext_t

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

namespace {

// The program counter a signal interrupted, where this processor's is known.
const void* interrupted_pc(const ucontext_t& context) {
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(context.uc_mcontext.pc);
#else
  (void)context;
  return nullptr;
#endif
}

}  // namespace

std::size_t interrupted_frame(std::span<void* const> frames, const void* context) {
  if (context == nullptr) return 0;
  const void* pc = interrupted_pc(*static_cast<const ucontext_t*>(context));
  for (std::size_t i = 0; pc != nullptr && i < frames.size(); ++i) {
    if (frames[i] == pc) return i;
  }
  return 0;
}

}  // namespace runner
