/*
 * Turns a ToolCommand into a child_process specification, runs it through child_process::capture,
 * and moves the captured streams and the wait status into a RunResult.
 */
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {

std::int32_t exit_code(const RunResult& result) {
  return child_process::exit_code(result.wait_status);
}

RunResult run_captured(const ToolCommand& command, std::error_code& error) {
  return run_captured(command, RunLimits{}, error);
}

RunResult run_captured(const ToolCommand& command, const RunLimits& limits,
                       std::error_code& error) {
  child_process::ChildSpec spec{
      .program = command.program(),
      .args = command.args(),
      .environment = child_process::environment_with(command.env_additions()),
      .working_dir = command.working_dir(),
      .input = child_process::Stream::pipe(),
  };
  const child_process::CaptureLimits capture_limits{
      .time_limit = limits.time_limit,
      .cancel_fd = limits.cancellation ? limits.cancellation->fd() : child_process::kNoHandle,
  };
  child_process::Captured captured = child_process::capture(spec, capture_limits, error);
  // A failed run gives an empty result whose wait_status is 0, the same as after a clean exit, so
  // callers must check the error before they read the exit code.
  if (error) return {};
  return {std::move(captured.output), std::move(captured.errors), captured.wait_status};
}

}  // namespace golden_live
