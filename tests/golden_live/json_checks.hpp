#pragma once
/// Reading the tool's standard output as JSON and checking it: the JSON step
/// with its two failure reports, the value operations the pick-spec cases use,
/// and the debug rendering of JSON values in failure reports.
///
/// Every check takes the caller's `SourceLocation`, so a failure points at the
/// case's own line.

#include <optional>
#include <string>
#include <string_view>

#include "json/json_reader.hpp"
#include "runner/check.hpp"

namespace json {

/// A value as a failure report shows it: `Null`, `Bool(true)`, `Number(3)`,
/// `String("auto")`, `Array [String("a"), Null]`, `Object {"kind": Null}`.
/// Numbers appear as the reader writes them back. Found by argument-dependent
/// lookup, so `runner::check_eq` shows JSON values this way.
std::string debug_description(const Value& value);

/// A parse error in its debug form: `Error("trailing characters", line: 1, column: 3)`.
std::string debug_description(const ParseError& error);

}  // namespace json

namespace golden_live {

/// The reader's error as a sentence: "<description> at line <l> column <c>".
std::string error_sentence(const json::ParseError& error);

/// How a case reports standard output that is not exactly one JSON value.
struct JsonStep {
  enum class Report {
    /// "invalid JSON: <error sentence> — stdout: <decoded stdout, quoted>"
    error_and_stdout,
    /// "<label>: Error(<description>, line: <l>, column: <c>)"
    labelled_error,
  };
  Report report;
  std::string_view label;  // for `labelled_error` only

  static constexpr JsonStep showing_stdout() { return {Report::error_and_stdout, {}}; }
  static constexpr JsonStep labelled(std::string_view label) {
    return {Report::labelled_error, label};
  }
};

/// The JSON step: decodes `stdout_bytes` as UTF-8 (invalid sequences become
/// U+FFFD), trims Unicode white space from both ends and parses exactly one
/// value. On a parse error the case fails as `step` says.
json::Value parse_stdout_json(std::string_view stdout_bytes, const JsonStep& step,
                              runner::SourceLocation where = runner::SourceLocation::current());

// Value operations.

/// Member `key` of `value`; Null when `value` is no object or has no such member.
const json::Value& member(const json::Value& value, std::string_view key);

/// True only for a JSON string whose text is exactly `text`.
bool equals_text(const json::Value& value, std::string_view text);

bool is_text(const json::Value& value);

/// True when `value` is an object with a member `key`, whatever its value
/// (a member holding null counts).
bool has_key(const json::Value& value, std::string_view key);

/// The elements of an array; otherwise the case fails with `label` alone.
const json::Array& require_array(const json::Value& value, std::string_view label,
                                 runner::SourceLocation where = runner::SourceLocation::current());

/// The text of a string; otherwise the case fails with the missing-value report.
const std::string& require_text(const json::Value& value,
                                runner::SourceLocation where = runner::SourceLocation::current());

/// Equality check of a found JSON value against an expected text: passes when
/// `equals_text` holds, else reports the found value rendered as JSON and the
/// expected text quoted.
void check_text_eq(const json::Value& found, std::string_view expected,
                   runner::SourceLocation where = runner::SourceLocation::current());
void check_text_eq(const json::Value& found, std::string_view expected, std::string_view message,
                   runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
