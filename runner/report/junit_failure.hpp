#pragma once
/// The one place the JUnit document writes a failure-like element: the
/// `<failure>` of a failed case and, in the same form, any element that
/// says why an attempt failed. Each carries its category (`type`), may
/// carry a one-line `message`, and may hold a body.

#include <functional>
#include <optional>
#include <string_view>

#include "runner/report/failure_facts.hpp"

namespace runner {

/// Receives the document's text, piece by piece.
using XmlSink = std::function<void(std::string_view)>;

struct JunitFailureElement {
  std::string_view name = "failure";
  std::string_view type;                         // the category, such as "assert"
  std::optional<std::string_view> message = {};  // one line, escaped here
  /// Writes what the element holds; none: the element is empty.
  std::function<void(const XmlSink&)> content = {};
};

/// Writes `element`: `<NAME message="..." type="...">CONTENT</NAME>`, or
/// `<NAME ... />` without content.
void write_junit_failure(const JunitFailureElement& element, const XmlSink& write);

/// The detailed form of a failure, for readers that show only the
/// `message` (Azure DevOps, Jenkins, Buildkite) or only the body (GitLab):
/// the message is the failure's first line; the body starts with that same
/// line, then says where it failed, then holds the whole failure text.
JunitFailureElement detailed_failure(const FailureFacts& facts);

}  // namespace runner
