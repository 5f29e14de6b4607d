/*
 * Turns a completed case into the kind, text and place of its failure. The verdict picks the kind;
 * the text comes from the kept message, the note or a fixed phrase, and the place from the failed
 * check or, failing that, the case's registration. Verdicts that are no failure yield nothing.
 */
#include "runner/report/failure_facts.hpp"

#include <variant>

namespace runner {
namespace {

constexpr std::string_view kTimeLimitText = "time limit exceeded";
constexpr std::string_view kInterruptedText = "still running when the run was interrupted";

FailurePlace place_of(const CompletedCase& completed) {
  if (completed.failure && completed.failure->where) {
    const SourceLocation& where = *completed.failure->where;
    return {where.file, where.line, where.column};
  }
  return registered_place(*completed.descriptor);
}

// The failure text the call kept, if it kept one.
std::string_view kept_message(const CompletedCase& completed) {
  // Both the failure and its message may be missing, which gives an empty text.
  if (!completed.failure || !completed.failure->message) return {};
  return *completed.failure->message;
}

}  // namespace

std::string_view FailureFacts::first_line() const {
  std::string_view rest = text;
  while (!rest.empty()) {
    // Splitting at either character makes "\r\n" yield an extra empty line, which is skipped as
    // blank: "\r\n  \nboom" gives "boom".
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (line.find_first_not_of(" \t") != std::string_view::npos) return line;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

FailurePlace registered_place(const CaseDescriptor& descriptor) {
  return {std::string(descriptor.source_path), descriptor.start_line, descriptor.start_col};
}

std::optional<FailureFacts> failure_facts(const CompletedCase& completed) {
  if (std::holds_alternative<Failed>(completed.verdict)) {
    return FailureFacts{"assert", kept_message(completed), place_of(completed)};
  }
  if (const auto* noted = std::get_if<FailedWithNote>(&completed.verdict)) {
    return FailureFacts{"assert", noted->note, place_of(completed)};
  }
  if (std::holds_alternative<FailedTimeLimit>(completed.verdict)) {
    // A time limit has no failed check to point at, so the registered place is used directly.
    return FailureFacts{"timeout", kTimeLimitText, registered_place(*completed.descriptor)};
  }
  return std::nullopt;
}

FailureFacts interrupted_facts(const CaseDescriptor& descriptor) {
  return {"interrupted", kInterruptedText, registered_place(descriptor)};
}

}  // namespace runner
