#include "runner/report/terse_report.hpp"

#include <type_traits>

#include "runner/report/number_text.hpp"

namespace runner {
namespace {

// A line holds this many marks, less one: the progress count ends it when
// the column reaches 87, so line-buffered readers see progress.
constexpr std::size_t kMaxColumn = 88;

}  // namespace

TerseReport::TerseReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), writer_(output, config.use_color), config_(config) {}

void TerseReport::on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  total_ = count;
  writer_.plain(run_start_line(count, shuffle_seed));
}

void TerseReport::on_case_start(const CaseDescriptor& descriptor) {
  if (!config_.several_workers && descriptor.is_benchmark()) {
    writer_.plain(case_line_head(descriptor, config_.name_width));
  }
}

void TerseReport::on_case_timeout(const CaseDescriptor& descriptor) {
  writer_.plain(case_timeout_line(descriptor));
}

void TerseReport::on_case_result(const CompletedCase& completed, const RunTally&) {
  std::visit(
      [&](const auto& verdict) {
        using V = std::decay_t<decltype(verdict)>;
        if constexpr (std::is_same_v<V, Passed>) {
          write_mark(".", Color::green);
        } else if constexpr (std::is_same_v<V, Ignored>) {
          write_mark("i", Color::yellow);
        } else if constexpr (std::is_same_v<V, Measured>) {
          if (config_.several_workers) {
            writer_.plain(case_line_head(*completed.descriptor, config_.name_width));
          }
          writer_.colored("bench", Color::cyan);
          writer_.plain(": " + bench_summary(verdict.samples) + "\n");
        } else {
          static_assert(std::is_same_v<V, Failed> || std::is_same_v<V, FailedWithNote> ||
                        std::is_same_v<V, FailedTimeLimit>);
          write_failure(*completed.descriptor);
        }
      },
      completed.verdict);
}

void TerseReport::write_mark(std::string_view mark, Color color) {
  writer_.colored(mark, color);
  ++results_;
  ++column_;
  if (column_ % kMaxColumn == kMaxColumn - 1) write_progress();
}

// A failure gets a line of its own, naming the case, so it is seen at once.
void TerseReport::write_failure(const CaseDescriptor& descriptor) {
  if (column_ != 0) write_progress();
  ++results_;
  writer_.plain(std::string(descriptor.name) + " --- ");
  writer_.colored("FAILED", Color::red);
  writer_.plain("\n");
}

void TerseReport::write_progress() {
  // Appended rather than a literal plus a temporary, which GCC 12 at -O3
  // takes for an overlapping copy (-Wrestrict, a known false positive).
  std::string line(" ");
  line += std::to_string(results_) + "/" + std::to_string(total_) + "\n";
  writer_.plain(line);
  column_ = 0;
}

bool TerseReport::on_run_finish(const RunTally& tally) {
  if (config_.show_output) write_section(writer_, "successes", tally.successes);
  // Time-limit failures are counted in the summary but not listed here.
  if (tally.failed != 0) write_section(writer_, "failures", tally.failures);
  if (!tally.flaky_cases.empty()) write_section(writer_, "flaky", tally.flaky_cases);
  write_summary(writer_, tally);
  // A lone ignored case says why, to spare a look at its source.
  if (total_ == 1 && tally.ignored_cases.size() == 1) {
    const CaseDescriptor& ignored = *tally.ignored_cases.front().descriptor;
    if (ignored.ignore_message != nullptr) {
      writer_.plain("test: " + std::string(ignored.name) +
                    ", ignore_message: " + ignored.ignore_message + "\n\n");
    }
  }
  return tally.succeeded();
}

void TerseReport::on_listing_end(std::size_t, std::size_t, std::size_t) {}

}  // namespace runner
