#pragma once
/// Whether a failed case runs again, and what a case that passes only on a
/// later attempt (a flaky case) means for the run: RUNNER_RETRIES and
/// RUNNER_FLAKY_FAILS, listed with their meaning in runner/settings.hpp.
/// Without them nothing runs again and every report stays as it is.

#include <cstddef>
#include <variant>

#include "runner/cli/options.hpp"  // SettingError
#include "runner/settings.hpp"

namespace runner {

struct RetryPolicy {
  std::size_t retries = 0;   // how often a failed case may run again
  bool flaky_fails = false;  // a case that passed only on a later attempt fails the run

  bool operator==(const RetryPolicy&) const = default;
};

/// Reads the two settings. RUNNER_RETRIES is a whole number (unset or empty:
/// 0); RUNNER_FLAKY_FAILS is "1" or "0" (unset or empty: "0"). Any other
/// value, or one that is not UTF-8, gives the `SettingError` whose message
/// is the whole "error: ..." line naming the variable.
std::variant<RetryPolicy, SettingError> read_retry_policy(const Settings& settings);

}  // namespace runner
