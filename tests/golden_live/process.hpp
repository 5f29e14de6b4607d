#pragma once
/// Running a `ToolCommand` as a child process with its output captured.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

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

/// How long output is still read after the tool itself has exited, while
/// processes it started hold its output pipes open.
inline constexpr std::chrono::milliseconds kStrayOutputGrace{1000};

/// What may end a run before the tool exits on its own.
struct RunLimits {
  /// The tool is ended when it has not exited this long after its start;
  /// none: it may run as long as it likes.
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
  /// The tool is ended as soon as this is cancelled; null: never.
  const runner::Cancellation* cancellation = &runner::run_cancellation();
};

/// Starts `command` in a process group of its own with all three standard
/// streams on pipes, gives it end of file on standard input at once, drains
/// standard output and standard error on two reader threads, and waits for
/// the child.
///
/// Once the child has exited, processes it left behind that still hold its
/// output open get `kStrayOutputGrace`; then the run goes on with what was
/// read, and every process left in the group is killed. (One that moved to a
/// session of its own is out of reach; the run still goes on.)
///
/// Sets `error` (system category) when the child cannot be started or waiting
/// for it fails, ETIMEDOUT when `limits.time_limit` passed first, ECANCELED
/// when `limits.cancellation` was cancelled first; in the last two cases the
/// group is asked to end (SIGTERM) and killed after `kTerminationGrace`. No
/// process left in the group outlives the call. A stream that cannot be read
/// comes back empty.
RunResult run_captured(const ToolCommand& command, const RunLimits& limits, std::error_code& error);

/// The same with the default limits: no time limit, ended when the run is
/// interrupted.
RunResult run_captured(const ToolCommand& command, std::error_code& error);

}  // namespace golden_live
