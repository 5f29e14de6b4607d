/*
 * Compares kernel ids: on Linux the first thread's tid equals the pid.
 */
#include <unistd.h>  // gettid, getpid

#include "runner/exec/thread_identity.hpp"

namespace runner {

long os_thread_id() {
  return static_cast<long>(::gettid());
}

bool is_main_thread() {
  return ::gettid() == ::getpid();
}

}  // namespace runner
