#pragma once
/// Reading what the tool wrote as text, and the checks that look for a text
/// in it.
///
/// Output streams are decoded leniently with `text::utf8_lossy` (a tool that
/// writes a stray byte still gets its message found); checks take the
/// caller's `SourceLocation`, so a failure points at the case's own line.

#include <initializer_list>
#include <string>
#include <string_view>

#include "runner/check.hpp"

namespace golden_live {

/// `text` (valid UTF-8) without the characters of the Unicode White_Space
/// property at either end. A byte-order mark is not white space.
std::string_view trim_white_space(std::string_view text);

/// `message_template` with its first "{}" replaced by `text`, inserted as it
/// is (not quoted, not shortened).
std::string fill_template(std::string_view message_template, std::string_view text);

/// Containment check: `decoded` must hold `needle` (case-sensitive, anywhere);
/// otherwise the case fails with `message_template` filled with `decoded`.
void check_contains(std::string_view decoded, std::string_view needle,
                    std::string_view message_template,
                    runner::SourceLocation where = runner::SourceLocation::current());

/// Passes when `decoded` holds any of `needles`, tried in order; otherwise the
/// case fails with `message_template` filled with `decoded`.
void check_contains_any(std::string_view decoded, std::initializer_list<std::string_view> needles,
                        std::string_view message_template,
                        runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
