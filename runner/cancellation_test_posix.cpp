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

void run_out_of_handles() {
  rlimit none{};
  ::getrlimit(RLIMIT_NOFILE, &none);
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_NOFILE, &none);
}

}  // namespace runner::test
