/*
 * Tests readiness with a zero-timeout wait and reports that handles cannot be exhausted here,
 * which leaves `OutOfHandles` with nothing to do.
 */
#include <windows.h>

#include "runner/cancellation_test.hpp"

namespace runner::test {

bool wait_handle_ready(WaitHandle handle) {
  // Waiting does not reset a manual-reset event, so repeated checks agree.
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

bool can_run_out_of_handles() {
  return false;
}

const char* why_handles_cannot_run_out() {
  return "POSIX only: Windows has no limit a test can lower to leave no room for one more "
         "handle";
}

OutOfHandles::OutOfHandles() = default;
OutOfHandles::~OutOfHandles() = default;

}  // namespace runner::test
