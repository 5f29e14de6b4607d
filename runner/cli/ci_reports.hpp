#pragma once
/// What the CI system around a run asks of its reports through the
/// environment: more detail in the JUnit document, GitHub's annotations and
/// job summary. The console's report, the command line and the help stay as
/// they are. The variables are listed with their meaning in
/// runner/settings.hpp.

#include <optional>
#include <string>
#include <variant>

#include "runner/cli/options.hpp"  // SettingError
#include "runner/settings.hpp"

namespace runner {

struct CiReports {
  bool junit_detail = false;                          // RUNNER_JUNIT_DETAIL=1
  bool github_annotations = false;                    // RUNNER_ANNOTATE=github
  std::optional<std::string> github_workspace = {};   // GITHUB_WORKSPACE, with annotations
  std::optional<std::string> step_summary_file = {};  // GITHUB_STEP_SUMMARY, with annotations

  /// Whether a failed case's result must keep its message for a report.
  bool keep_failure_messages() const { return junit_detail || github_annotations; }

  bool operator==(const CiReports&) const = default;
};

/// Reads the settings; GitHub's own are read only with annotations. A value
/// that is not one the setting names, or not UTF-8 (but for the workspace,
/// which is then not used), gives the `SettingError` whose message is the
/// whole "error: ..." line.
std::variant<CiReports, SettingError> read_ci_reports(const Settings& settings);

}  // namespace runner
