#pragma once
/// The text that the pretty and terse reports share: case line heads, the
/// run start and timeout lines, sections, the summary line and the listing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/case.hpp"
#include "runner/report/completed_case.hpp"
#include "runner/report/report.hpp"
#include "runner/report/run_tally.hpp"

namespace runner {

/// Writes plain and coloured words to a report output.
class ReportWriter {
 public:
  ReportWriter(ReportOutput& output, bool use_color) : output_(output), use_color_(use_color) {}

  void plain(std::string_view text) { output_.write(text); }
  /// With colour on: set the colour, the word, reset. The reset is written
  /// even when the output could not show that colour.
  void colored(std::string_view word, Color color);

 private:
  ReportOutput& output_;
  bool use_color_;
};

/// "test name ... ", or "test name - should panic ... " for a case with a mode;
/// benchmark names are padded on the right to `name_width`.
std::string case_line_head(const CaseDescriptor& descriptor, std::size_t name_width);

/// "\nrunning 3 tests (shuffle seed: 7)\n".
std::string run_start_line(std::size_t count, std::optional<std::uint64_t> shuffle_seed);

/// "test name has been running for over 60 seconds\n".
std::string case_timeout_line(const CaseDescriptor& descriptor);

/// A titled section: the non-empty outputs of `entries`, then their names
/// sorted. A case that ran again shows the output of each attempt, headed
/// "---- name stdout (attempt N) ----".
void write_section(ReportWriter& writer, std::string_view title,
                   const std::vector<ReportedCase>& entries);

/// "\ntest result: ok. 1 passed; ...; finished in 0.01s\n\n"; "ok" green or
/// "FAILED" red. With retries, "; N flaky" follows the filtered-out count.
void write_summary(ReportWriter& writer, const RunTally& tally);

/// After the result word of a case that ran again: " (flaky: passed on
/// attempt 2 of 3)" in yellow, or " (failed on all 3 attempts)"; nothing
/// for a case that ran once. `retries` is how often a case may run again.
void write_attempts_mark(ReportWriter& writer, const CompletedCase& completed, std::size_t retries);

/// The listing line of one case: "name: test\n" or "name: benchmark\n".
std::string listed_case_line(const CaseDescriptor& descriptor);

/// The pretty listing's end: "\n15 tests, 0 benchmarks\n" (no empty line
/// when nothing was listed).
std::string listing_end_text(std::size_t tests, std::size_t benchmarks);

}  // namespace runner
