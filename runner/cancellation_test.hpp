#pragma once
// The platform's part of the cancellation tests.

#include "runner/cancellation.hpp"

namespace runner::test {

/// Whether `handle` is ready now, without waiting.
bool wait_handle_ready(WaitHandle handle);

/// Whether this platform lets a test take away the process's means to make
/// new handles; and if not, why.
bool can_run_out_of_handles();
const char* why_handles_cannot_run_out();
/// Leaves the process no room for one more descriptor while it lives, and
/// gives the room back at its end.
class OutOfHandles {
 public:
  OutOfHandles();
  ~OutOfHandles();
  OutOfHandles(const OutOfHandles&) = delete;
  OutOfHandles& operator=(const OutOfHandles&) = delete;

 private:
  unsigned long long saved_limit_ = 0;
};

}  // namespace runner::test
