#include "lark/process_probe.hpp"

#include <signal.h>  // kill
#include <sys/types.h>

#include <cerrno>

namespace lark {

bool process_is_running(long pid) {
  // pid 0 and negative pids name process groups; never probe those.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace lark
