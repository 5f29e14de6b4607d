#pragma once
/// What the reports made for a CI system (the JUnit document's detail,
/// GitHub's annotations and job summary) show of one failed case: its
/// category, its whole failure text with its first line, and its place.
/// Every such report takes them from here, so they agree.

#include <optional>
#include <string>
#include <string_view>

#include "runner/case.hpp"
#include "runner/report/completed_case.hpp"

namespace runner {

/// Where a failure points: the failed check, else where the case was
/// registered. `file` is as the build recorded it, relative to the project's
/// source root.
struct FailurePlace {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
};

struct FailureFacts {
  std::string_view type;  // "assert", "timeout" or "interrupted"
  /// The failure's whole text: the failed check's message, the note the
  /// verdict carries, or why the case stopped. A view into the result it was
  /// taken from; empty when the result kept no message.
  std::string_view text;
  FailurePlace place;

  /// The text's first line that holds more than blanks, up to its carriage
  /// return or line feed: one line for the readers that show a single one.
  std::string_view first_line() const;
};

/// Where `descriptor` was registered.
FailurePlace registered_place(const CaseDescriptor& descriptor);

/// The facts of `completed`'s failure; nothing when its verdict is not one.
std::optional<FailureFacts> failure_facts(const CompletedCase& completed);

/// The facts of a case that was still running when the run was interrupted.
FailureFacts interrupted_facts(const CaseDescriptor& descriptor);

}  // namespace runner
