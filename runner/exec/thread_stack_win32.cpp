// A thread's stack walked from outside: suspended, its context read,
// unwound through the modules' unwind tables, resumed.

#include <windows.h>

#include "runner/exec/thread_stack.hpp"

namespace runner {
namespace {

constexpr std::size_t kMaxSampledFrames = 128;

// Resumes the thread on every way out.
class Suspension {
 public:
  explicit Suspension(HANDLE thread) : thread_(thread), held_(SuspendThread(thread) != DWORD(-1)) {}
  ~Suspension() {
    if (held_) ResumeThread(thread_);
  }
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE thread_;
  bool held_;
};

std::vector<void*> unwind(CONTEXT context) {
  std::vector<void*> frames;
  while (context.Rip != 0 && frames.size() < kMaxSampledFrames) {
    frames.push_back(reinterpret_cast<void*>(context.Rip));
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    if (function == nullptr) {
      // A leaf function: the return address is on top of the stack.
      context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handler_data = nullptr;
    DWORD64 establisher = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data,
                     &establisher, nullptr);
  }
  return frames;
}

}  // namespace

void prepare_stack_sampling() {}

std::vector<void*> sample_stack(std::uintptr_t thread) {
  const auto handle = reinterpret_cast<HANDLE>(thread);
  const Suspension suspension(handle);
  if (!suspension.held()) return {};
  CONTEXT context{};
  context.ContextFlags = CONTEXT_FULL;
  if (GetThreadContext(handle, &context) == 0) return {};
  return unwind(context);
}

}  // namespace runner
