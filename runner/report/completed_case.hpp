#pragma once
/// How a case ended, and what its call hands back to the run loop.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runner/bench.hpp"  // BenchSamples
#include "runner/case.hpp"
#include "runner/check.hpp"  // SourceLocation

namespace runner {

struct Passed {};
struct Failed {};
struct FailedWithNote {
  std::string note;
};
struct Ignored {
  /// Set when the case skipped itself while it ran (`runner::skip`): the
  /// reason it gave. The run loop hands it to the reports as the case's
  /// ignore message.
  std::optional<std::string> skipped_at_run_time = std::nullopt;
};
struct Measured {
  BenchSamples samples;
};
/// Passed, but took at least the critical duration while limits were enforced.
struct FailedTimeLimit {};

using CaseVerdict =
    std::variant<Passed, Failed, FailedWithNote, Ignored, Measured, FailedTimeLimit>;

/// True for the verdicts counted as failed.
inline bool is_failure(const CaseVerdict& verdict) {
  return std::holds_alternative<Failed>(verdict) ||
         std::holds_alternative<FailedWithNote>(verdict) ||
         std::holds_alternative<FailedTimeLimit>(verdict);
}

/// How a failed case's call failed, for the reports that show a failure
/// where a CI system looks (runner/report/failure_facts.hpp).
struct CaseFailure {
  /// The failure's whole message; kept only when such a report is asked
  /// for, as it may hold a whole flooded stream, which the captured output
  /// holds once already.
  std::shared_ptr<const std::string> message;
  /// The failed check's place; none for an exception of another type or a
  /// failed outcome the case returned.
  std::optional<SourceLocation> where;
};

/// What the call of one case hands back to the run loop.
struct CompletedCase {
  std::size_t position = 0;  // position id in the selection
  const CaseDescriptor* descriptor = nullptr;
  CaseVerdict verdict;
  std::optional<std::chrono::nanoseconds> duration;  // only when time limits are set
  std::string output;                                // captured bytes, possibly empty
  std::chrono::nanoseconds elapsed{0};      // the call's wall time, measured always; 0 when not run
  std::optional<CaseFailure> failure = {};  // when the verdict is a failure the call raised
  /// With retries (RUNNER_RETRIES): the attempts that failed before this
  /// one, in order, each with its own verdict, times, failure and output.
  /// This result is attempt `earlier_attempts.size() + 1`.
  std::vector<CompletedCase> earlier_attempts = {};

  /// Which attempt this result is, from 1.
  std::size_t attempt() const { return earlier_attempts.size() + 1; }
  /// Passed after failed attempts: counted as passed, reported as flaky.
  bool is_flaky() const {
    return !earlier_attempts.empty() && std::holds_alternative<Passed>(verdict);
  }
};

}  // namespace runner
