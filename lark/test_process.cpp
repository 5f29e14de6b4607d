/*
 * Starts programs for tests through the child-process library, either to completion with their
 * output collected or in the background with it discarded. Both ways build the child from the same
 * `child_spec` and turn a failed start into an exception.
 */
#include "lark/test_process.hpp"

#include <stdexcept>
#include <system_error>

#include "child_process/capture.hpp"

namespace lark::testing {
namespace {

child_process::ChildSpec child_spec(const ProcessSpec& spec) {
  // `at(0)` is evaluated first and throws on an empty `argv`, before `begin() + 1` could step past
  // its end.
  return {
      .program = spec.argv.at(0),
      .args = {spec.argv.begin() + 1, spec.argv.end()},
      .environment = spec.environment,
      .working_dir = spec.working_dir,
  };
}

[[noreturn]] void fail_to_start(const ProcessSpec& spec, const std::error_code& error) {
  throw std::runtime_error("cannot start " + spec.argv.at(0) + ": " + error.message());
}

}  // namespace

ProcessResult run_process(const ProcessSpec& spec) {
  std::error_code error;
  child_process::Captured captured = child_process::capture(child_spec(spec), {}, error);
  if (error) fail_to_start(spec, error);
  return {child_process::exit_code(captured.wait_status), std::move(captured.output),
          std::move(captured.errors)};
}

RunningProcess::RunningProcess(const ProcessSpec& spec) {
  child_process::ChildSpec quiet = child_spec(spec);
  // Nobody reads this child's output, and a pipe left unread could fill up and block it.
  quiet.output = child_process::Stream::null();
  quiet.errors = child_process::Stream::null();
  std::error_code error;
  child_ = child_process::start_child(quiet, error);
  if (error) fail_to_start(spec, error);
}

bool RunningProcess::running() {
  std::error_code error;
  // A deadline of now makes this a poll instead of a wait.
  return child_.wait_exit(child_process::Child::Clock::now(), child_process::kNoHandle, error) !=
         child_process::Child::Wait::exited;
}

void RunningProcess::end() {
  child_.terminate();
  child_.reap();
}

}  // namespace lark::testing
