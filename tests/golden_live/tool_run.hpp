#pragma once
/// Running a `ToolCommand` as a child process with its output captured.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "child_process/capture.hpp"
#include "runner/cancellation.hpp"
#include "tests/golden_live/tool_command.hpp"

namespace golden_live {

/// One completed run: exactly the bytes the child wrote on each stream, and
/// its wait status.
struct RunResult {
  std::string stdout_bytes;
  std::string stderr_bytes;
  int wait_status = 0;  // as waitpid reports it
};

/// The child's exit code; -1 when it has none (it was ended by a signal).
std::int32_t exit_code(const RunResult& result);

/// What may end a run before the tool exits on its own.
struct RunLimits {
  /// The tool is ended when it has not exited this long after its start;
  /// none: it may run as long as it likes.
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
  /// The tool is ended as soon as this is cancelled; null: never. By
  /// default the running case's cancellation: the run's interruption, or
  /// the case running past its deadline.
  const runner::Cancellation* cancellation = &runner::case_cancellation();
};

/// Runs `command` as `child_process::capture` runs a child (a process group
/// of its own, `child_process::kStrayOutputGrace` for processes it left behind, the group
/// ended on every way out) with all three standard streams on pipes: the
/// tool reads end of file on standard input at once. The child's environment
/// is the suite's with the command's additions laid over it.
///
/// Sets `error` (system category) when the tool cannot be started or waiting
/// for it fails, `child_process::timed_out_error()` when `limits.time_limit`
/// passed first, `child_process::cancelled_error()` when
/// `limits.cancellation` was cancelled first. A stream that cannot be read
/// comes back empty.
RunResult run_captured(const ToolCommand& command, const RunLimits& limits, std::error_code& error);

/// The same with the default limits: no time limit, ended when the run is
/// interrupted or the case runs past its deadline.
RunResult run_captured(const ToolCommand& command, std::error_code& error);

}  // namespace golden_live
