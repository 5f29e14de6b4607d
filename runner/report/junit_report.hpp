#pragma once
/// The JUnit XML report (`--format junit`): one document on one line, written
/// when the run finishes. With the detail (RUNNER_JUNIT_DETAIL) a failure
/// carries its message and text (junit_failure.hpp), every test case its
/// place and real duration, and ignored cases are listed as skipped.

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/report/report.hpp"

namespace runner {

/// Collects the results as they arrive and writes the document at the end.
/// It keeps no output: at the end it writes each output the tally holds (a
/// failed case's, and a passed one's when output is shown), in pieces, so a
/// flooded output is never copied. A listing is written in the pretty form,
/// the formatters' default.
class JunitReport final : public ReportFormatter {
 public:
  JunitReport(ReportOutput& output, const ReportConfig& config);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void on_case_start(const CaseDescriptor& descriptor) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;
  /// Writes the document of what finished, each case still running as a
  /// failed one, so that a driver that ended the run (a time-out's SIGTERM)
  /// gets a whole document naming the case that hung.
  void on_run_interrupted(const RunTally& tally,
                          std::span<const CaseDescriptor* const> still_running) override;
  /// Writes the document of what finished, the crashed case as a failure of
  /// type "crash" with its output, and each case still running as an
  /// interrupted one.
  void on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                      std::span<const CaseDescriptor* const> still_running) override;

 private:
  // The document from `<testsuites>` on, `extra_failures` more failed cases
  // than the tally counts, with `extra_elements` after the results.
  void write_document(const RunTally& tally, std::size_t extra_failures,
                      const std::string& extra_elements);

  bool show_output_;
  bool detail_;
  std::vector<CompletedCase> results_;  // in order of arrival, without output, until run finish
  // With the detail: when each case still running started.
  std::unordered_map<const CaseDescriptor*, std::chrono::steady_clock::time_point> started_;
};

/// The class word of unit cases that stand at the top level of the suite, and
/// of documentation examples whose name has no " - " between file and item.
inline constexpr std::string_view kTopLevelClass = "tests";

/// A case's JUnit class name and test name, not yet escaped.
struct JunitNames {
  std::string classname;
  std::string name;
};
JunitNames junit_names(const CaseDescriptor& descriptor);

/// The `testcase` element of one result; without the detail, empty for an
/// ignored case.
std::string junit_testcase(const CompletedCase& completed, bool show_output, bool detail = false);

/// The `testcase` element of a case still running when the run was
/// interrupted: failed, of type "interrupted"; with the detail (when
/// `running_for` says how long it ran) in the detailed form.
std::string junit_interrupted_testcase(
    const CaseDescriptor& descriptor,
    std::optional<std::chrono::nanoseconds> running_for = std::nullopt);

}  // namespace runner
