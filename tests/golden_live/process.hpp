#pragma once
/// Running a `ToolCommand` as a child process with its output captured.

#include <cstdint>
#include <string>
#include <system_error>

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

/// Starts `command` with all three standard streams on pipes, gives it end of
/// file on standard input at once, drains standard output and standard error
/// on two reader threads, and waits for the child without a time limit.
/// Sets `error` (system category) when the child cannot be started or waiting
/// for it fails. A stream that cannot be read comes back empty.
RunResult run_captured(const ToolCommand& command, std::error_code& error);

}  // namespace golden_live
