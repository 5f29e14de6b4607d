#pragma once
/// The default report: a line per case, the failures' output, and a summary.

#include "runner/report/report.hpp"
#include "runner/report/report_sections.hpp"

namespace runner {

class PrettyReport : public ReportFormatter {
 public:
  PrettyReport(ReportOutput& output, const ReportConfig& config);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  /// One worker: the line head now, completed by the result.
  void on_case_start(const CaseDescriptor& descriptor) override;
  void on_case_timeout(const CaseDescriptor& descriptor) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;

 private:
  void write_result_word(const CompletedCase& completed);
  void write_duration(const CompletedCase& completed);

  ReportWriter writer_;
  ReportConfig config_;
};

}  // namespace runner
