#pragma once
/// How a case ended, what a worker hands back for it, and the runner's tally.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runner/case.hpp"

namespace runner {

/// A benchmark's per-iteration figures.
struct BenchSamples {
  double median_ns = 0;       // median of the per-iteration nanoseconds
  double deviation_ns = 0;    // their maximum minus their minimum
  double sum_ns = 0;          // their sum
  double mib_per_second = 0;  // 0 when the benchmark gave no byte count
};

struct Passed {};
struct Failed {};
struct FailedWithNote {
  std::string note;
};
struct Ignored {};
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

/// What a worker hands back for one case.
struct CompletedCase {
  std::size_t position = 0;  // position id in the selection
  const CaseDescriptor* descriptor = nullptr;
  CaseVerdict verdict;
  std::optional<std::chrono::nanoseconds> duration;  // only when time limits are set
  std::string output;                                // captured bytes, possibly empty
};

/// A case named in a report section, with the output it printed.
struct ReportedCase {
  const CaseDescriptor* descriptor = nullptr;
  std::string output;
};

/// The runner's counters and result lists, owned by the runner thread.
struct RunTally {
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;
  std::size_t filtered_out = 0;
  std::chrono::nanoseconds duration{0};
  std::vector<ReportedCase> successes;
  std::vector<ReportedCase> failures;
  std::vector<ReportedCase> time_limit_failures;
  std::vector<ReportedCase> ignored_cases;
  bool show_output = false;
};

}  // namespace runner
