#pragma once
/// The argument syntax: splitting a command line into options and free
/// arguments against a table of the options it accepts.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace runner {

/// One option a command line accepts.
struct OptionSpec {
  char short_name = 0;           // 0: no short form
  std::string_view long_name;    // empty: no long form
  std::string_view value_name;   // empty: a flag, which takes no value
  std::string_view description;  // help text; '\n' separates its lines
  bool repeatable = false;       // may be given more than once
  bool hidden = false;           // accepted but left out of the help

  bool takes_value() const { return !value_name.empty(); }
  /// The long name, or the short one when there is none.
  std::string name() const;
};

/// What a command line gave, by position in the option table.
struct ParsedArguments {
  /// One entry per table row: a value per occurrence ("" for a flag).
  std::vector<std::vector<std::string>> occurrences;
  /// Every free argument, in order.
  std::vector<std::string> free;

  bool given(std::size_t option) const { return !occurrences[option].empty(); }
  /// The value of a non-repeatable option that was given.
  const std::string& value(std::size_t option) const { return occurrences[option].front(); }
};

/// Why a command line could not be split; `message` is the usage error.
struct ArgumentError {
  std::string message;
};

/// Reads `arguments` (program path excluded) from left to right. Options
/// and free arguments may be mixed; "--" makes every later argument free;
/// "-" and "" are free arguments. A long option's value is attached with "="
/// or is the next argument; a short option that takes a value takes the rest
/// of its group, else the next argument. After all arguments are read, the
/// first option in table order given more than once (unless repeatable)
/// fails the parse.
std::variant<ParsedArguments, ArgumentError> parse_arguments(std::span<const std::string> arguments,
                                                             std::span<const OptionSpec> table);

}  // namespace runner
