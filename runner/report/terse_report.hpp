#pragma once
/// The compact report: a mark per passed or ignored case, a line per failed
/// one, a progress count after every 87 marks, then the pretty summary.

#include "runner/report/report.hpp"
#include "runner/report/report_sections.hpp"

namespace runner {

class TerseReport : public ReportFormatter {
 public:
  TerseReport(ReportOutput& output, const ReportConfig& config);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  /// Only a padded benchmark name, with one worker, writes its line head.
  void on_case_start(const CaseDescriptor& descriptor) override;
  void on_case_timeout(const CaseDescriptor& descriptor) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  bool on_run_finish(const RunTally& tally) override;

  /// The terse listing writes nothing at its end.
  void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) override;

 private:
  void write_mark(std::string_view mark, Color color);
  void write_failure(const CaseDescriptor& descriptor);
  void write_progress();

  ReportWriter writer_;
  ReportConfig config_;
  std::size_t results_ = 0;  // results written so far
  std::size_t column_ = 0;   // marks on the current line
  std::size_t total_ = 0;    // announced at run start
};

}  // namespace runner
