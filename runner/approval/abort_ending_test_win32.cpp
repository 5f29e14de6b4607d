#include "runner/approval/abort_ending_test.hpp"

namespace runner::test {

// Windows has no signals: abort ends the process with exit status 3.
std::string abort_ending() {
  return "exit status 3";
}

}  // namespace runner::test
