#include "test_support/subprocess.hpp"

#include <sys/wait.h>  // WIFEXITED

#include "child_process/capture.hpp"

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
  return "";
}

std::string shell_word(std::string_view text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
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
  if (error) return {};
  return {captured.wait_status, std::move(captured.output)};
}

int run_to_files(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& out_file, const std::filesystem::path& err_file) {
  const child_process::ChildSpec spec{
      .program = argv.at(0),
      .args = {argv.begin() + 1, argv.end()},
      .environment = environment,
      .output = child_process::Stream::to_file(out_file),
      .errors = child_process::Stream::to_file(err_file),
  };
  std::error_code error;
  child_process::Child child = child_process::start_child(spec, error);
  if (error) throw std::system_error(error, "cannot start " + argv.at(0));
  return child.reap();
}

}  // namespace test_support
