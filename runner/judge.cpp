/*
 * Turns the way a test call ended into a verdict. The ending is first weighed against the failure
 * the descriptor expects, and a verdict already reached can then be turned from a pass into a
 * time-limit failure. Both steps depend only on their arguments.
 */
#include "runner/judge.hpp"

#include "runner/check.hpp"  // debug_description

namespace runner {
namespace {

// The position is left out when the descriptor has no source path; with one, the note ends like "
// at a.cc:12:3".
std::string did_not_fail_note(const CaseDescriptor& descriptor) {
  std::string note = "test did not panic as expected";
  if (!descriptor.source_path.empty()) {
    note += " at " + std::string(descriptor.source_path) + ":" +
            std::to_string(descriptor.start_line) + ":" + std::to_string(descriptor.start_col);
  }
  return note;
}

// Called only for a call that did not complete, so `end` describes a failure.
CaseVerdict judge_expected_text(std::string_view expected, const CallEnd& end) {
  if (end.kind == CallEnd::Kind::failed_without_text) {
    return FailedWithNote{"expected panic with string value,\n found non-string value: `" +
                          debug_description(end.type_name) +
                          "`\n     expected substring: " + debug_description(expected)};
  }
  // A case-sensitive substring search: expecting "range" accepts "out of range", and an empty
  // expected text accepts every message.
  if (end.message.find(expected) != std::string::npos) return Passed{};
  return FailedWithNote{"panic did not contain expected string\n      panic message: " +
                        debug_description(end.message) +
                        "\n expected substring: " + debug_description(expected)};
}

}  // namespace

CaseVerdict judge(const CaseDescriptor& descriptor, const CallEnd& end) {
  const bool completed = end.kind == CallEnd::Kind::completed;
  switch (descriptor.expected_failure.kind) {
    case ExpectedFailureKind::none:
      if (completed) return Passed{};
      return Failed{};
    case ExpectedFailureKind::any:
      if (completed) return FailedWithNote{did_not_fail_note(descriptor)};
      return Passed{};
    case ExpectedFailureKind::containing:
      if (completed) return FailedWithNote{did_not_fail_note(descriptor)};
      return judge_expected_text(descriptor.expected_failure.text, end);
  }
  // Reached only by a kind that has no case above.
  return Failed{};
}

CaseVerdict apply_time_limit(CaseVerdict verdict, const CaseDescriptor& descriptor,
                             std::optional<std::chrono::nanoseconds> duration,
                             const std::optional<TimeLimits>& limits) {
  // A verdict that is already a failure is kept. The two optionals are tested before they are
  // dereferenced, so this order matters.
  if (std::holds_alternative<Passed>(verdict) && duration && limits && limits->enforce &&
      limits->is_critical(descriptor.test_type, *duration)) {
    return FailedTimeLimit{};
  }
  return verdict;
}

}  // namespace runner
