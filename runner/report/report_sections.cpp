/*
 * Builds the shared wording of the text reports. Functions that return a string only compose text
 * from a descriptor or from counts, while the `write_` functions send theirs through a
 * ReportWriter, which decides whether colour codes go out. A section prints its heading twice,
 * first over the captured outputs and then over the sorted names. The summary takes its verdict
 * and its counts from the tally. No state is kept here between calls.
 */
#include "runner/report/report_sections.hpp"

#include <algorithm>
#include <utility>  // std::exchange

#include "runner/report/number_text.hpp"
#include "runner/report/slow_case_warnings.hpp"
#include "text/utf8.hpp"

namespace runner {
namespace {

// Zero takes the plural too: "0 tests", "1 test", "2 tests".
std::string count_of(std::size_t count, std::string_view noun) {
  std::string text = std::to_string(count) + " " + std::string(noun);
  if (count != 1) text += 's';
  return text;
}

// The mode shown in a line head; ignored cases show none.
std::optional<std::string_view> case_mode(const CaseDescriptor& descriptor) {
  // The order settles cases with several of these flags: an ignored case that should also panic
  // shows no mode, and an expected failure hides `compile_fail` and `no_run`.
  if (descriptor.ignore) return std::nullopt;
  if (descriptor.expected_failure.kind != ExpectedFailureKind::none) return "should panic";
  if (descriptor.compile_fail) return "compile fail";
  if (descriptor.no_run) return "compile";
  return std::nullopt;
}

// One "---- name stdout ----" block, with " (attempt N)" when `attempt` is
// not 0; nothing when there is neither output nor note.
void write_block(ReportWriter& writer, bool& first_output, const CaseDescriptor& descriptor,
                 std::size_t attempt, const std::string& output, const std::string& note) {
  if (output.empty() && note.empty()) return;
  // The flag belongs to the caller and is cleared by the first block really written, so one empty
  // line precedes all blocks, and none appears when every block is skipped.
  if (std::exchange(first_output, false)) writer.plain("\n");
  std::string head = "---- " + std::string(descriptor.name) + " stdout";
  if (attempt != 0) head += " (attempt " + std::to_string(attempt) + ")";
  writer.plain(head + " ----\n");
  if (text::is_valid_utf8(output)) {
    writer.plain(output);
  } else {
    writer.plain(text::utf8_lossy(output));
  }
  if (!note.empty()) writer.plain(text::utf8_lossy("note: " + note));
  writer.plain("\n");
}

}  // namespace

void ReportWriter::colored(std::string_view word, Color color) {
  if (use_color_) output_.set_color(color);
  output_.write(word);
  if (use_color_) output_.reset_color();
}

std::string case_line_head(const CaseDescriptor& descriptor, std::size_t name_width) {
  std::string name(descriptor.name);
  // Widths count bytes. The size check keeps `resize` from cutting a long name: with width 5, "ab"
  // gains three spaces and "abcdefg" stays whole.
  if (descriptor.is_benchmark() && name.size() < name_width) name.resize(name_width, ' ');
  if (const auto mode = case_mode(descriptor)) {
    return "test " + name + " - " + std::string(*mode) + " ... ";
  }
  return "test " + name + " ... ";
}

std::string run_start_line(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  std::string line = "\nrunning " + std::to_string(count) + (count == 1 ? " test" : " tests");
  // Tests whether a seed is present, not its value, so seed 0 is printed as well.
  if (shuffle_seed) line += " (shuffle seed: " + std::to_string(*shuffle_seed) + ")";
  return line + "\n";
}

// The seconds come from the default delay, not from the delay a particular SlowCaseWarnings was
// built with.
std::string case_timeout_line(const CaseDescriptor& descriptor) {
  return "test " + std::string(descriptor.name) + " has been running for over " +
         std::to_string(SlowCaseWarnings::kWarnAfter.count()) + " seconds\n";
}

void write_section(ReportWriter& writer, std::string_view title,
                   const std::vector<ReportedCase>& entries) {
  // Appended rather than a literal plus a temporary, which GCC 12 at -O3
  // takes for an overlapping copy (-Wrestrict, a known false positive).
  std::string heading("\n");
  heading += title;
  heading += ":\n";
  writer.plain(heading);
  // Each output is written as it is, not gathered into one text first: an
  // output may be a whole flooded stream. Only output that is not UTF-8 is
  // copied, to be made readable.
  bool first_output = true;
  // Views, not copies: the text behind the names must stay alive until the last loop has written
  // them.
  std::vector<std::string_view> names;
  for (const ReportedCase& entry : entries) {
    names.push_back(entry.descriptor->name);
    // A case that ran again shows each attempt under its number.
    const bool numbered = !entry.earlier_attempts.empty();
    std::size_t attempt = 0;
    for (const ReportedAttempt& earlier : entry.earlier_attempts) {
      // The number rises even when `write_block` skips a silent attempt. With two earlier attempts
      // of which the first printed nothing, the headings still say attempt 2 and then 3.
      write_block(writer, first_output, *entry.descriptor, ++attempt, earlier.output, earlier.note);
    }
    write_block(writer, first_output, *entry.descriptor, numbered ? attempt + 1 : 0, entry.output,
                entry.note);
  }
  writer.plain(heading);
  std::sort(names.begin(), names.end());
  for (const std::string_view name : names) writer.plain("    " + std::string(name) + "\n");
}

void write_summary(ReportWriter& writer, const RunTally& tally) {
  writer.plain("\ntest result: ");
  // A flaky case can fail the run by itself, so with `flaky_fails` set "FAILED" may stand before
  // "0 failed".
  if (tally.succeeded()) {
    writer.colored("ok", Color::green);
  } else {
    writer.colored("FAILED", Color::red);
  }
  writer.plain(". " + std::to_string(tally.passed) + " passed; " + std::to_string(tally.failed) +
               " failed; " + std::to_string(tally.ignored) + " ignored; " +
               std::to_string(tally.measured) + " measured; " + std::to_string(tally.filtered_out) +
               " filtered out");
  // Depends on retries being allowed, not on a flaky case having occurred, so such a run can end
  // in "; 0 flaky".
  if (tally.retries != 0) writer.plain("; " + std::to_string(tally.flaky) + " flaky");
  writer.plain("; finished in " + seconds_two_decimals(tally.duration) + "s");
  writer.plain("\n\n");
}

void write_attempts_mark(ReportWriter& writer, const CompletedCase& completed,
                         std::size_t retries) {
  if (completed.earlier_attempts.empty()) return;
  // `retries` leaves out the first run, so 2 retries allow 3 attempts. The flaky mark is set
  // against this allowance; the failure mark uses the case's own attempt number instead.
  const std::string attempts = std::to_string(retries + 1);
  if (completed.is_flaky()) {
    writer.colored(" (flaky: passed on attempt " + std::to_string(completed.attempt()) + " of " +
                       attempts + ")",
                   Color::yellow);
  } else {
    writer.plain(" (failed on all " + std::to_string(completed.attempt()) + " attempts)");
  }
}

std::string listed_case_line(const CaseDescriptor& descriptor) {
  return std::string(descriptor.name) + (descriptor.is_benchmark() ? ": benchmark\n" : ": test\n");
}

std::string listing_end_text(std::size_t tests, std::size_t benchmarks) {
  // The empty line separates the counts from the listed cases above; with both counts 0 the text
  // is just "0 tests, 0 benchmarks".
  std::string text = tests != 0 || benchmarks != 0 ? "\n" : "";
  return text + count_of(tests, "test") + ", " + count_of(benchmarks, "benchmark") + "\n";
}

}  // namespace runner
