#pragma once
/// The help text: usage line, one row per option, and the closing notes.

#include <span>
#include <string>
#include <string_view>

namespace runner {

struct OptionSpec;

/// The help for `program` ("..." when there were no arguments at all),
/// ending with one line end.
std::string help_text(const std::string& program);

/// The help for `program` over any option table: rows in table order,
/// hidden options left out.
std::string help_text(const std::string& program, std::span<const OptionSpec> table);

/// One option's row: its names padded to the description column, then the
/// description wrapped to the help's width.
std::string help_row(const OptionSpec& option);

}  // namespace runner
