#include <signal.h>  // kill
#include <sys/types.h>
#include <unistd.h>  // getpid

#include <cerrno>

#include "lark/process_probe.hpp"

namespace lark {

bool process_is_running(long pid) {
  // pid 0 and negative pids name process groups; never probe those.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

long this_process_id() {
  return static_cast<long>(getpid());
}

}  // namespace lark
