/*
 * Describes the signal that ended a run, ruling out a normal exit before the signal number is
 * extracted.
 */
#include <string.h>    // sigabbrev_np
#include <sys/wait.h>  // WIFEXITED, WTERMSIG

#include "tests/golden_live/run_ending.hpp"

namespace golden_live {

std::optional<std::string> killing_signal(int wait_status) {
  if (WIFEXITED(wait_status)) return std::nullopt;
  const int signal = WTERMSIG(wait_status);
  // Null for a number without a known abbreviation; the text then ends after the number.
  const char* name = ::sigabbrev_np(signal);
  return "signal " + std::to_string(signal) + (name ? " (SIG" + std::string(name) + ")" : "");
}

}  // namespace golden_live
