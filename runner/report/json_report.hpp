#pragma once
/// The JSON event stream (`--format json`): one JSON object per line for each
/// run event and for each listing event.

#include "runner/report/report.hpp"

namespace runner {

/// Writes each event as soon as it happens and keeps no state between events.
class JsonReport final : public ReportFormatter {
 public:
  JsonReport(ReportOutput& output, const ReportConfig& config);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void on_case_start(const CaseDescriptor& descriptor) override;
  void on_case_timeout(const CaseDescriptor& descriptor) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;
  /// The crashed case's result line, as for a failed case; no finish line
  /// follows.
  void on_run_crashed(const RunTally& tally, const CompletedCase& crashed,
                      std::span<const CaseDescriptor* const> still_running) override;

  void on_listing_start() override;
  void on_listed_case(const CaseDescriptor& descriptor) override;
  void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) override;

 private:
  void write_line(const std::string& line);

  bool show_output_;
};

/// The line (without its line end) that reports one case result. A case
/// that ran again (RUNNER_RETRIES) also carries `"attempt": N`, `"flaky"`
/// and `"attempts"`: each earlier attempt as `{ "attempt": K, "event":
/// "failed", ... }`, with its output and the members its verdict adds.
std::string json_result_line(const CompletedCase& completed, bool show_output);

}  // namespace runner
