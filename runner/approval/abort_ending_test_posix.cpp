/*
 * Builds the ending from SIGABRT itself, so the number is the platform's own.
 */
#include <csignal>
#include <string>

#include "runner/approval/abort_ending_test.hpp"

namespace runner::test {

std::string abort_ending() {
  return "killed by signal " + std::to_string(SIGABRT);
}

}  // namespace runner::test
