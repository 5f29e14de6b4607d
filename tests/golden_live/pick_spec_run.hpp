#pragma once
/// How a pick-spec case runs the tool and reads its answer: one run in the
/// project directory, the exit-code check, then the JSON step.

#include <span>
#include <string_view>

#include "json/json_reader.hpp"
#include "runner/check.hpp"
#include "tests/golden_live/json_checks.hpp"
#include "tests/golden_live/sandbox_home.hpp"

namespace golden_live {

/// What differs between the pick-spec cases in running the tool.
struct PickSpecRun {
  /// The arguments after "live", each passed as one argument.
  std::span<const std::string_view> arguments;
  /// The failure text when the tool cannot be started or waited for.
  std::string_view start_failure;
  /// Whether the exit-code check's report shows the tool's standard error
  /// ("pick-spec should exit 0; stderr={}") or carries no message.
  bool exit_report_shows_stderr = false;
  /// How output that is not one JSON value is reported.
  JsonStep json;
};

/// Runs the tool once in `<home>/repo` (which the case has created) with the
/// sandbox environment; checks that it exited with 0; returns its standard
/// output as one JSON value. Every failure ends the case at the caller's line.
json::Value run_pick_spec(const SandboxHome& home, const PickSpecRun& run,
                          runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
