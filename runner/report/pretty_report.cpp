/*
 * Writes the run as text for people, one line per case, followed by sections and a summary. A case
 * line is built in steps: head, result word, attempts mark, duration, newline. With one worker the
 * head is written when the case starts and the result completes that same line; with several
 * workers the result event writes all of it. Nothing is collected here, as the closing sections
 * are read from the tally passed to the finish event.
 */
#include "runner/report/pretty_report.hpp"

#include <type_traits>

#include "runner/report/number_text.hpp"

namespace runner {

// The output is handed on twice: the base class writes the listing to it directly, while writer_
// adds the colour setting for the run's own lines. The configuration is kept as a copy.
PrettyReport::PrettyReport(ReportOutput& output, const ReportConfig& config)
    : ReportFormatter(output), writer_(output, config.use_color), config_(config) {}

void PrettyReport::on_run_start(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  writer_.plain(run_start_line(count, shuffle_seed));
}

void PrettyReport::on_case_start(const CaseDescriptor& descriptor) {
  // With several workers results arrive out of order, so each result line
  // writes its own head instead.
  if (!config_.several_workers) writer_.plain(case_line_head(descriptor, config_.name_width));
}

void PrettyReport::on_case_timeout(const CaseDescriptor& descriptor) {
  writer_.plain(case_timeout_line(descriptor));
}

void PrettyReport::on_case_result(const CompletedCase& completed, const RunTally& tally) {
  if (config_.several_workers) {
    writer_.plain(case_line_head(*completed.descriptor, config_.name_width));
  }
  write_result_word(completed);
  write_attempts_mark(writer_, completed, tally.retries);
  write_duration(completed);
  writer_.plain("\n");
}

void PrettyReport::write_result_word(const CompletedCase& completed) {
  std::visit(
      [&](const auto& verdict) {
        using V = std::decay_t<decltype(verdict)>;
        // The verdict's type picks the branch at compile time. The static_assert in the last
        // branch stops the build when a new verdict type is added without a branch of its own.
        if constexpr (std::is_same_v<V, Passed>) {
          writer_.colored("ok", Color::green);
        } else if constexpr (std::is_same_v<V, Failed> || std::is_same_v<V, FailedWithNote>) {
          writer_.colored("FAILED", Color::red);
        } else if constexpr (std::is_same_v<V, Ignored>) {
          const char* message = completed.descriptor->ignore_message;
          // The message may be null, and then the bare word is written; a std::string must not be
          // built from a null pointer.
          writer_.colored(message ? "ignored, " + std::string(message) : "ignored", Color::yellow);
        } else if constexpr (std::is_same_v<V, FailedTimeLimit>) {
          writer_.colored("FAILED (time limit exceeded)", Color::red);
        } else {
          static_assert(std::is_same_v<V, Measured>);
          writer_.colored("bench", Color::cyan);
          writer_.plain(": " + bench_summary(verdict.samples));
        }
      },
      completed.verdict);
}

void PrettyReport::write_duration(const CompletedCase& completed) {
  const std::optional<TimeLimits>& limits = config_.time_limits;
  // The part is left out unless limits are configured and the case has a duration.
  if (!limits || !completed.duration) return;
  const std::string text = " <" + seconds_three_decimals(*completed.duration) + "s>";
  const TestType type = completed.descriptor->test_type;
  // Critical is tested before slow because a duration beyond the critical limit is normally beyond
  // the slow one too. With limits of 50 and 100 ms, 100 ms must come out red, not yellow.
  if (limits->is_critical(type, *completed.duration)) {
    writer_.colored(text, Color::red);
  } else if (limits->is_slow(type, *completed.duration)) {
    writer_.colored(text, Color::yellow);
  } else {
    writer_.plain(text);
  }
}

bool PrettyReport::on_run_finish(const RunTally& tally) {
  if (config_.show_output) write_section(writer_, "successes", tally.successes);
  // The failure lists are looked at only when the failed count is not zero, so whoever fills a
  // tally must raise the count along with the lists.
  if (tally.failed != 0) {
    if (!tally.failures.empty()) write_section(writer_, "failures", tally.failures);
    if (!tally.time_limit_failures.empty()) {
      write_section(writer_, "failures (time limit exceeded)", tally.time_limit_failures);
    }
  }
  if (!tally.flaky_cases.empty()) write_section(writer_, "flaky", tally.flaky_cases);
  write_summary(writer_, tally);
  return tally.succeeded();
}

}  // namespace runner
