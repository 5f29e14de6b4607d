#pragma once
/// What the CI system around a run asks of its reports through the
/// environment: more detail in the JUnit document. The console's report,
/// the command line and the help stay as they are. The variables are listed
/// with their meaning in runner/settings.hpp.

#include <variant>

#include "runner/cli/options.hpp"  // SettingError
#include "runner/settings.hpp"

namespace runner {

struct CiReports {
  bool junit_detail = false;  // RUNNER_JUNIT_DETAIL=1

  bool operator==(const CiReports&) const = default;
};

/// Reads the settings. A value that is not one the setting names, or not
/// UTF-8, gives the `SettingError` whose message is the whole "error: ..."
/// line.
std::variant<CiReports, SettingError> read_ci_reports(const Settings& settings);

}  // namespace runner
