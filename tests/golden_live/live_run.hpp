#pragma once
/// The frame every command case shares: run `lark live <args>` once for a
/// sandbox home, and check the exit code and standard output against the
/// golden store.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/check.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {

/// What a case asks of its one run of the tool.
struct LiveInvocation {
  /// Appended after `live`, each one argument, unchanged.
  std::vector<std::string_view> args = {};
  /// The case's own message when the tool cannot be started or waited for.
  std::string_view start_failure = {};
  /// The tool's working directory; the suite's own when absent.
  std::optional<std::filesystem::path> working_dir = {};
};

/// Builds the command for `home`, runs it to completion and releases it.
/// When the tool cannot be started or waited for, the case fails with
/// "<start failure>: <error>".
RunResult run_live(const SandboxHome& home, const LiveInvocation& invocation,
                   runner::SourceLocation where = runner::SourceLocation::current());

/// Exit-code check against the golden exit code of `key`, read now:
/// "exit code mismatch for <key>". When they differ, the case's output says
/// why and how to accept it first, and a pending directory receives what the
/// tool did (golden_review.hpp). In update mode the golden file is rewritten
/// instead when it differs (golden_update.hpp).
void check_golden_exit_code(const RunResult& result, std::string_view key,
                            runner::SourceLocation where = runner::SourceLocation::current());

/// Standard output, as raw bytes, equals the golden standard output of `key`.
/// When it does not, a unified diff of the golden file against the output,
/// why they differ and how to accept it are printed first, into the case's
/// own output, and a pending directory receives the output
/// (golden_review.hpp). In update mode the golden file is rewritten instead
/// when it differs.
void check_golden_stdout(const RunResult& result, std::string_view key,
                         runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
