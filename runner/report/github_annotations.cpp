/*
 * Turns failed cases into GitHub workflow commands. A result or an interruption is reduced to
 * `FailureFacts`, `annotate` either writes its command at once or counts it as left out, and the
 * end of the run writes that count as one warning. The free functions build the command text and
 * keep no state; the formatter's two counters carry the limit across the run.
 */
#include "runner/report/github_annotations.hpp"

#include <filesystem>

#include "text/path_text.hpp"
#include "text/utf8.hpp"

namespace runner {
namespace {

// Makes one pass over the characters, so a "%" that an escape adds is not escaped again: "%0A" in
// the text becomes "%250A", while a line feed becomes "%0A".
std::string escaped(std::string_view text, bool property) {
  std::string out;
  for (const char c : text::utf8_lossy(text)) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string github_message_escaped(std::string_view text) {
  return escaped(text, false);
}

std::string github_property_escaped(std::string_view text) {
  return escaped(text, true);
}

std::string workspace_relative(std::string_view file, const std::optional<std::string>& workspace) {
  if (!workspace || workspace->empty()) return std::string(file);
  const std::filesystem::path path = text::path_from_text(file);
  if (!path.is_absolute()) return std::string(file);
  // Compares path components, not text: `/work/repository/a.cpp` against `/work/repo` gives
  // `../repository/a.cpp` and so counts as outside. The result is empty when the two have
  // different roots, such as two Windows drives.
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(
      text::path_from_text(*workspace).lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return std::string(file);
  const std::u8string generic = relative.generic_u8string();
  return std::string(generic.begin(), generic.end());
}

std::string github_error_command(std::string_view case_name, const FailureFacts& facts,
                                 const std::optional<std::string>& workspace) {
  std::string command = "::error ";
  if (!facts.place.file.empty()) {
    command += "file=" + github_property_escaped(workspace_relative(facts.place.file, workspace)) +
               ",line=" + std::to_string(facts.place.line) + ",";
  }
  // A failure that kept no message shows its type instead, such as "assert", so that the
  // annotation says something.
  command += "title=" + github_property_escaped(case_name) +
             "::" + github_message_escaped(facts.text.empty() ? facts.type : facts.text) + "\n";
  return command;
}

GithubAnnotations::GithubAnnotations(ReportOutput& standard_error,
                                     std::optional<std::string> workspace)
    : ReportFormatter(standard_error), workspace_(std::move(workspace)) {}

void GithubAnnotations::on_run_start(std::size_t, std::optional<std::uint64_t>) {}

void GithubAnnotations::on_case_result(const CompletedCase& completed, const RunTally&) {
  if (const std::optional<FailureFacts> facts = failure_facts(completed)) {
    annotate(completed.descriptor->name, *facts);
  }
}

bool GithubAnnotations::on_run_finish(const RunTally& tally) {
  write_left_out();
  return tally.succeeded();
}

void GithubAnnotations::on_run_interrupted(const RunTally&,
                                           std::span<const CaseDescriptor* const> still_running) {
  for (const CaseDescriptor* descriptor : still_running) {
    annotate(descriptor->name, interrupted_facts(*descriptor));
  }
  write_left_out();
}

void GithubAnnotations::annotate(std::string_view case_name, const FailureFacts& facts) {
  // Cases cut off by an interruption count toward the same limit as failed ones. With 12 in all,
  // ten are written and `left_out_` ends at 2.
  if (annotated_ == kMaxAnnotations) {
    ++left_out_;
    return;
  }
  ++annotated_;
  output().write(github_error_command(case_name, facts, workspace_));
}

void GithubAnnotations::write_left_out() {
  if (left_out_ == 0) return;
  output().write("::warning::" + std::to_string(left_out_) + " more failed " +
                 (left_out_ == 1 ? "case is" : "cases are") +
                 " not annotated: GitHub shows only the first " + std::to_string(kMaxAnnotations) +
                 " errors of a step; the report on standard output names every failed case\n");
  // Cleared so that a second call does not repeat the warning.
  left_out_ = 0;
}

}  // namespace runner
