/*
 * Widens getpid's pid_t to the long that the shared header declares.
 */
#include <unistd.h>  // getpid

#include "tests/golden_live/process_id.hpp"

namespace golden_live {

long current_process_id() {
  return static_cast<long>(::getpid());
}

}  // namespace golden_live
