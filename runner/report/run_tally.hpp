#pragma once
/// The run's counters and the cases each report section names, with their
/// captured output; kept by the run loop and read by the reports.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "runner/case.hpp"

namespace runner {

/// What one failed attempt of a case that ran again printed, and its note.
struct ReportedAttempt {
  std::string output;
  std::string note = {};
};

/// A case named in a report section, with the output it printed and, for a
/// failure with a note, the note the section shows after it. A case that ran
/// again (RUNNER_RETRIES) also keeps its earlier attempts, in order.
struct ReportedCase {
  const CaseDescriptor* descriptor = nullptr;
  std::string output;
  std::string note = {};
  std::vector<ReportedAttempt> earlier_attempts = {};
};

/// The runner's counters and result lists, owned by the runner thread. Each
/// output is held here once, and only where a report writes it: a passed
/// case's output only when output is shown; the JUnit report reads the
/// outputs it writes from here.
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
  // With retries (RUNNER_RETRIES): how often a failed case may run again;
  // the reports then count flaky cases, which passed on a later attempt.
  // With `flaky_fails` (RUNNER_FLAKY_FAILS) a flaky case fails the run.
  std::size_t retries = 0;
  bool flaky_fails = false;
  std::size_t flaky = 0;
  std::vector<ReportedCase> flaky_cases;  // their earlier attempts; no output of their own

  /// No case failed, and no case was flaky where that fails the run.
  bool succeeded() const { return failed == 0 && !(flaky_fails && flaky != 0); }
};

}  // namespace runner
