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
/// Leaves the process no room for one more descriptor.
void run_out_of_handles();

}  // namespace runner::test
