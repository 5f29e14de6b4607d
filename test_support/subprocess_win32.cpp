#include <stdexcept>

#include "test_support/subprocess.hpp"

namespace test_support {

// On Windows the status is the exit code itself: there are no signals.
bool ChildResult::exited_with(int code) const {
  return wait_status == code;
}

int ChildResult::exit_code() const {
  return wait_status;
}

std::string ChildResult::ending() const {
  return "exit status " + std::to_string(wait_status);
}

bool has_posix_shell() {
  return false;
}

ChildResult run_shell(const std::string& command) {
  throw std::logic_error("no POSIX shell on Windows to run: " + command);
}

}  // namespace test_support
