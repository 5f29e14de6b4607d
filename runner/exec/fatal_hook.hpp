#pragma once
/// Keeps a case's output visible when the process dies in a way that cannot be
/// caught: std::terminate, abort, or a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
/// SIGILL, SIGABRT).

namespace runner {

/// While alive, a fatal failure first writes the failing thread's captured
/// output so far to file descriptor 1, then lets the failure take its usual
/// course (the previous terminate handler or signal action).
class FatalHook {
 public:
  FatalHook();
  ~FatalHook();
  FatalHook(const FatalHook&) = delete;
  FatalHook& operator=(const FatalHook&) = delete;
};

}  // namespace runner
