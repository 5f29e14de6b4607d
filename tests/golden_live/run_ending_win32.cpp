#include "tests/golden_live/run_ending.hpp"

namespace golden_live {

// A process ended from outside (TerminateProcess) still has the exit code it
// was given.
std::optional<std::string> killing_signal(int /*wait_status*/) {
  return std::nullopt;
}

}  // namespace golden_live
