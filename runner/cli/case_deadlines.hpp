#pragma once
/// How long a case may run before the runner reports it hung: the runner's
/// own per-case limit, or, under a test driver that kills the whole run at
/// a time-out of its own (Bazel's TEST_TIMEOUT), a deadline for the run a
/// little before that, so the reports are whole before the driver's signal.

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "runner/cli/options.hpp"  // SettingError
#include "runner/settings.hpp"

namespace runner {

struct CaseDeadlines {
  /// From its start, how long each case may run (RUNNER_CASE_TIMEOUT).
  std::optional<std::chrono::nanoseconds> per_case;
  /// From the run's start, when every case still running is hung
  /// (TEST_TIMEOUT, when RUNNER_CASE_TIMEOUT is unset).
  std::optional<std::chrono::nanoseconds> whole_run;
  /// The driver's own limit, for the note of a case hung at `whole_run`.
  std::optional<std::chrono::nanoseconds> driver_limit;

  bool any() const { return per_case || whole_run; }
  bool operator==(const CaseDeadlines&) const = default;
};

/// How long before a driver's time-out of `limit` the run's deadline comes:
/// a tenth of it, at least 1 s and at most 30 s, and never more than half.
std::chrono::nanoseconds run_deadline_margin(std::chrono::nanoseconds limit);

/// Reads RUNNER_CASE_TIMEOUT and TEST_TIMEOUT from `settings`. A value that
/// is not a positive number of seconds (a decimal fraction allowed for the
/// runner's own, a whole number for the driver's) gives the `SettingError`
/// whose message is the whole "error: ..." line naming the variable.
std::variant<CaseDeadlines, SettingError> read_case_deadlines(const Settings& settings);

}  // namespace runner
