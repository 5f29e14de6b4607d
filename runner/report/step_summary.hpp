#pragma once
/// GitHub's job summary (RUNNER_ANNOTATE=github with GITHUB_STEP_SUMMARY):
/// a Markdown table appended to the file GitHub names, shown on the run's
/// summary page. It holds the counts, each failed case with the first lines
/// of its failure, and the five slowest cases.
///
/// Other steps of the job, and other processes of the step (CTest runs one
/// per case), append to the same file: what it held is never changed, the
/// table's header is written only when the file does not end in the table
/// already, so that every process adds rows to one table, and a process
/// adds less, then nothing, as the file nears GitHub's limit of 1 MiB, over
/// which GitHub drops the whole summary.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/os/locked_append.hpp"
#include "runner/report/report.hpp"

namespace runner {

/// The table's head, written once before the rows of the first process.
inline constexpr std::string_view kStepSummaryHeader =
    "### Test results\n\n| case | result | time | failure |\n| --- | --- | --- | --- |\n";

/// A process adds its rows only while the file stays this small, and
/// shows only its counts while it stays below `kStepSummaryLastRoom`.
inline constexpr std::uint64_t kStepSummaryBudget = 512 * 1024;
inline constexpr std::uint64_t kStepSummaryLastRoom = 768 * 1024;

/// Failed cases shown in rows by one process; a row counts the others.
inline constexpr std::size_t kStepSummaryFailedRows = 20;
/// The slowest cases that did not fail shown by one process.
inline constexpr std::size_t kStepSummarySlowest = 5;
/// Lines of a failure shown, and bytes of each.
inline constexpr std::size_t kStepSummaryFailureLines = 5;
inline constexpr std::size_t kStepSummaryLineBytes = 200;

/// `text` for a table cell: bytes that are not UTF-8 replaced, and every
/// character that Markdown or GitHub would read as markup (a pipe, code,
/// emphasis, HTML, a mention, an issue reference, an emoji) written as a
/// numeric character reference.
std::string markdown_cell_text(std::string_view text);

/// What to append to a summary that holds `held`: `rows` after the header
/// when the file does not end in the table already; only `counts_row` when
/// all rows would make the file larger than `kStepSummaryBudget`; nothing
/// when even that would pass `kStepSummaryLastRoom`.
std::string step_summary_addition(const HeldText& held, std::string_view rows,
                                  std::string_view counts_row);

/// Collects the results and appends its rows to the summary file when the
/// run finishes or is interrupted. Takes no part in the run's success.
class StepSummary final : public ReportFormatter {
 public:
  /// `path`: the file GITHUB_STEP_SUMMARY names; `program`: the name the
  /// counts are given under.
  StepSummary(std::string path, std::string program);

  void on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void on_case_result(const CompletedCase& completed, const RunTally& tally) override;
  /// Throws `FileError` (runner/os/file_error.hpp) when the file cannot be
  /// appended to.
  bool on_run_finish(const RunTally& tally) override;
  /// The cases still running are shown as failed ones.
  void on_run_interrupted(const RunTally& tally,
                          std::span<const CaseDescriptor* const> still_running) override;

 private:
  struct Row {
    std::string name;
    std::string_view result;
    std::chrono::nanoseconds elapsed;
    std::string failure;  // for a table cell already
  };
  void add_failed(std::string_view name, std::string_view result, std::chrono::nanoseconds elapsed,
                  std::string_view text);
  // The counts row, with `note` after the counts.
  std::string counts_row(const RunTally& tally, std::string_view note) const;
  void append(const RunTally& tally);

  std::string path_;
  std::string program_;
  std::vector<Row> failed_;
  std::size_t failed_left_out_ = 0;
  std::vector<Row> slowest_;  // slowest first
  bool interrupted_ = false;
};

}  // namespace runner
