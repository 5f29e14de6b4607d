/*
 * Tests readiness with a zero-timeout poll and starves the process of descriptors through its
 * resource limit.
 */
#include <poll.h>
#include <sys/resource.h>  // setrlimit

#include "runner/cancellation_test.hpp"

namespace runner::test {

bool wait_handle_ready(WaitHandle handle) {
  pollfd entry{handle, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

bool can_run_out_of_handles() {
  return true;
}

const char* why_handles_cannot_run_out() {
  return "";
}

OutOfHandles::OutOfHandles() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  saved_limit_ = limit.rlim_cur;
  // Only the soft limit drops; with the hard limit untouched, the destructor can raise it again.
  // Descriptors already open keep working.
  limit.rlim_cur = 0;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

OutOfHandles::~OutOfHandles() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = saved_limit_;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace runner::test
