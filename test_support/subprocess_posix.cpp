/*
 * Decodes wait statuses with the sys/wait.h macros and runs shell commands with their output
 * captured. The decoders test for -1 first, because it marks a child that never ran.
 */
#include <sys/wait.h>  // WIFEXITED

#include "child_process/capture.hpp"
#include "test_support/subprocess.hpp"

namespace test_support {

bool ChildResult::exited_with(int code) const {
  return wait_status != -1 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

int ChildResult::exit_code() const {
  return wait_status != -1 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::string ChildResult::ending() const {
  if (wait_status != -1 && WIFEXITED(wait_status)) {
    return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  }
  if (wait_status != -1 && WIFSIGNALED(wait_status)) {
    return "killed by signal " + std::to_string(WTERMSIG(wait_status));
  }
  // Reached for -1 and for a status that is neither an exit nor a death by signal.
  return "";
}

bool has_posix_shell() {
  return true;
}

ChildResult run_shell(const std::string& command) {
  const child_process::ChildSpec spec{
      .program = "/bin/sh",
      .args = {"-c", command},
      .environment = inherited_environment(),
      .errors = child_process::Stream::inherit(),
  };
  std::error_code error;
  child_process::Captured captured = child_process::capture(spec, {}, error);
  // The default result keeps wait_status at -1, so exit_code() gives -1 and ending() is empty.
  if (error) return {};
  return {captured.wait_status, std::move(captured.output)};
}

}  // namespace test_support
