#pragma once
/// The one JSON string escaper: the runner's JSON report, the JSON writer
/// and the suite's host settings file all write strings through it.

#include <string>
#include <string_view>

namespace text {

/// The body of a JSON string (without its quotes), escaped byte by byte:
/// `"` and `\` with a backslash; backspace, tab, line feed, form feed and
/// carriage return as \b \t \n \f \r; the other control bytes and DEL (0x7F)
/// as \u00 and two lower-case hexadecimal digits; every other byte unchanged,
/// so UTF-8 passes through as it is (and so would invalid UTF-8: callers that
/// must write valid JSON pass `utf8_lossy` text).
std::string json_escape(std::string_view text);

}  // namespace text
