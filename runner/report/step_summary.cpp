/*
 * Turns the results of a run into Markdown table rows and hands them to append_locked for one
 * summary file. Results arrive one by one: failures go to a capped list in order of arrival, cases
 * that passed or were measured go to a short list sorted by time, and ignored ones leave no row.
 * When the run finishes or is interrupted, both a full set of rows and a single counts row are
 * built, and the choice between them is made in the append's callback, from what the file holds at
 * that moment.
 */
#include "runner/report/step_summary.hpp"

#include <algorithm>
#include <variant>

#include "runner/os/file_error.hpp"
#include "runner/report/failure_facts.hpp"
#include "runner/report/number_text.hpp"
#include "runner/settings.hpp"
#include "text/utf8.hpp"

namespace runner {
namespace {

// What Markdown, or GitHub's additions to it, could read as markup.
constexpr std::string_view kMarkup = "&<>|\\`*_[]~$:@#";

// The words are views of string literals, so a Row can keep them without a copy.
std::string_view result_word(std::string_view failure_type) {
  if (failure_type == "timeout") return "over its time limit";
  if (failure_type == "interrupted") return "interrupted";
  return "failed";
}

// The first lines of a failure, each cut to its first bytes, for one cell.
std::string failure_cell(std::string_view text) {
  const std::string_view first = FailureFacts{"", text, {}}.first_line();
  // The line found is a view into the text, so the distance between the two pointers is the offset
  // where the cell starts. For "\nfirst\n2" it is 1, which drops the empty line in front.
  std::string_view rest =
      first.empty() ? std::string_view() : text.substr(first.data() - text.data());
  std::string cell;
  for (std::size_t lines = 0; !rest.empty(); ++lines) {
    // Tested before a line is added, so the mark appears only when text remains after the fifth
    // line. A single line break at the end of that line leaves nothing and ends the loop instead.
    if (lines == kStepSummaryFailureLines) {
      cell += "<br>…";
      break;
    }
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const bool cut = line.size() > kStepSummaryLineBytes;
    if (lines > 0) cell += "<br>";
    // The cut comes before the escaping, so a reference such as &#124; is not split. A character
    // of several bytes may be, and its remains are then replaced as text that is not UTF-8.
    cell += markdown_cell_text(line.substr(0, kStepSummaryLineBytes)) + (cut ? "…" : "");
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return cell;
}

// Whether `text` ends in the summary's table: its header, then rows only.
bool ends_in_table(std::string_view text) {
  // The last header decides, so text between an earlier table and a later one does no harm.
  const std::size_t header = text.rfind(kStepSummaryHeader);
  if (header == std::string_view::npos) return false;
  std::string_view rest = text.substr(header + kStepSummaryHeader.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // A row without its line end does not count: new rows would run on in the same line.
    if (end == std::string_view::npos || !rest.starts_with('|')) return false;
    rest.remove_prefix(end + 1);
  }
  return true;
}

std::string seconds(std::chrono::nanoseconds elapsed) {
  return seconds_three_decimals(elapsed) + " s";
}

}  // namespace

std::string markdown_cell_text(std::string_view text) {
  std::string cell;
  for (const char c : text::utf8_lossy(text)) {
    if (kMarkup.find(c) != std::string_view::npos) {
      // The markup characters are ASCII, so the cast gives a positive code, 124 for a pipe. An
      // ampersand is escaped too, so a reference already in the text shows as it was written.
      cell += "&#" + std::to_string(static_cast<int>(c)) + ";";
    } else if (c == '\t' || c == '\r' || c == '\n') {
      // A line break here would end the table row.
      cell += ' ';
    } else {
      cell += c;
    }
  }
  return cell;
}

std::string step_summary_addition(const HeldText& held, std::string_view rows,
                                  std::string_view counts_row) {
  std::string head;
  // When the held text is not as long as the file, the file's end is unknown, and the table is
  // opened anew.
  if (!ends_in_table(held.text) || held.text.size() != held.size) {
    if (held.size > 0) head = held.text.ends_with('\n') ? "\n" : "\n\n";
    head += kStepSummaryHeader;
  }
  // Both limits count the header when one is needed. With 524,278 bytes held, ten below the
  // budget, the header alone passes it, and the counts row is tried against 786,432 bytes.
  if (held.size + head.size() + rows.size() <= kStepSummaryBudget) return head + std::string(rows);
  if (held.size + head.size() + counts_row.size() <= kStepSummaryLastRoom) {
    return head + std::string(counts_row);
  }
  return {};
}

StepSummary::StepSummary(std::string path, std::string program)
    : ReportFormatter(discarded_output()), path_(std::move(path)), program_(std::move(program)) {}

void StepSummary::on_run_start(std::size_t, std::optional<std::uint64_t>) {}

void StepSummary::on_case_result(const CompletedCase& completed, const RunTally&) {
  const std::string_view name = completed.descriptor->name;
  if (const std::optional<FailureFacts> facts = failure_facts(completed)) {
    return add_failed(name, result_word(facts->type), completed.elapsed, facts->text);
  }
  // An ignored case that the total counts makes the number of rows fall short of it, which brings
  // in the counts row in append.
  if (std::holds_alternative<Ignored>(completed.verdict)) return;
  const std::string_view result =
      std::holds_alternative<Measured>(completed.verdict) ? "measured" : "passed";
  const auto slower = [](const Row& a, const Row& b) { return a.elapsed > b.elapsed; };
  const Row row{std::string(name), result, completed.elapsed, {}};
  // A case goes after those of equal time, so on a tie the earlier one stays. With 60, 50, 40, 30
  // and 20 ms held, a case of 10 ms lands sixth and is dropped at once.
  slowest_.insert(std::upper_bound(slowest_.begin(), slowest_.end(), row, slower), row);
  if (slowest_.size() > kStepSummarySlowest) slowest_.pop_back();
}

bool StepSummary::on_run_finish(const RunTally& tally) {
  append(tally);
  return tally.succeeded();
}

void StepSummary::on_run_interrupted(const RunTally& tally,
                                     std::span<const CaseDescriptor* const> still_running) {
  // These go through the same cap as other failures and get a time of zero.
  for (const CaseDescriptor* descriptor : still_running) {
    const FailureFacts facts = interrupted_facts(*descriptor);
    add_failed(descriptor->name, result_word(facts.type), {}, facts.text);
  }
  // Set before the append, which reads it both for the result word and to force the counts row.
  interrupted_ = true;
  append(tally);
}

void StepSummary::add_failed(std::string_view name, std::string_view result,
                             std::chrono::nanoseconds elapsed, std::string_view text) {
  if (failed_.size() == kStepSummaryFailedRows) {
    ++failed_left_out_;
    return;
  }
  failed_.push_back({std::string(name), result, elapsed, failure_cell(text)});
}

std::string StepSummary::counts_row(const RunTally& tally, std::string_view note) const {
  std::string counts = std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) +
                       " failed, " + std::to_string(tally.ignored) + " ignored";
  if (tally.measured > 0) counts += ", " + std::to_string(tally.measured) + " measured";
  if (tally.filtered_out > 0) counts += ", " + std::to_string(tally.filtered_out) + " filtered out";
  if (failed_left_out_ > 0) {
    counts += "; " + std::to_string(failed_left_out_) + " more failed, not shown";
  }
  if (!note.empty()) counts += "; " + std::string(note);
  // Later tests override earlier ones, so an interrupted run says so even when cases failed.
  std::string_view result = "passed";
  if (tally.failed > 0) result = "failed";
  if (interrupted_) result = "interrupted";
  return "| **" + markdown_cell_text(program_) + "**: " + std::to_string(tally.total) +
         " cases | " + std::string(result) + " | " + seconds(tally.duration) + " | " + counts +
         " |\n";
}

void StepSummary::append(const RunTally& tally) {
  std::string rows;
  const std::size_t shown = failed_.size() + slowest_.size();
  // A run whose cases all have rows needs no counts: one passed case adds just its own row, while
  // nine cases with seven rows get the counts first.
  if (shown != tally.total || failed_left_out_ > 0 || interrupted_) rows += counts_row(tally, "");
  for (const std::vector<Row>* list : {&failed_, &slowest_}) {
    for (const Row& row : *list) {
      // The failure text was escaped when it was stored. Escaping it again would show its line
      // break tags as text.
      rows += "| " + markdown_cell_text(row.name) + " | " + std::string(row.result) + " | " +
              seconds(row.elapsed) + " | " + row.failure + " |\n";
    }
  }
  const std::string short_form =
      counts_row(tally, "rows left out: the summary is near GitHub's limit of 1 MiB");
  const std::error_code error = append_locked(
      path_, [&](const HeldText& held) { return step_summary_addition(held, rows, short_form); });
  if (error) throw FileError(error, "append to", kStepSummarySetting.name, path_);
  // Reached only when the append succeeded, so that a later append does not repeat these rows.
  failed_.clear();
  slowest_.clear();
  failed_left_out_ = 0;
}

}  // namespace runner
