/*
 * Splits a command line into option values and free arguments in one walk from left to right.
 * `Splitter` holds the cursor and the result: `run` classifies an argument and hands options to
 * `read_long` or `read_short_group`, which may advance the same cursor to take the following
 * argument as a value. Values are filed under the option's row number, so the result has meaning
 * only together with the table it was parsed against. `parse_arguments` looks for repeated options
 * after the walk, so a syntax error anywhere is reported before a repetition.
 */
#include "runner/cli/arguments.hpp"

#include <optional>

namespace runner {

std::string OptionSpec::name() const {
  if (!long_name.empty()) return std::string(long_name);
  return std::string(1, short_name);
}

namespace {

std::optional<std::size_t> find_long(std::span<const OptionSpec> table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // An argument such as `--=x` yields an empty name, which without the first test would match a
    // row that has no long form.
    if (!table[i].long_name.empty() && table[i].long_name == name) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_short(std::span<const OptionSpec> table, char name) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Zero marks a row without a short form, so a zero character inside an argument must not match
    // it.
    if (table[i].short_name != 0 && table[i].short_name == name) return i;
  }
  return std::nullopt;
}

// The bytes of the UTF-8 character starting at `at`, so that an unknown
// short option is named whole even when it is not ASCII.
std::size_t character_length(std::string_view text, std::size_t at) {
  std::size_t length = 1;
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so the mask 0xC0 leaves 0x80. For the
  // two bytes C3 A9 the loop counts the second one and the length is 2.
  while (at + length < text.size() &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

ArgumentError unrecognized(std::string_view written) {
  return {"Unrecognized option: '" + std::string(written) + "'"};
}

ArgumentError missing_value(std::string_view written) {
  return {"Argument to option '" + std::string(written) + "' missing"};
}

/// Walks the arguments once, recording every occurrence.
class Splitter {
 public:
  Splitter(std::span<const std::string> arguments, std::span<const OptionSpec> table)
      : arguments_(arguments), table_(table) {
    // Gives each table row a list up front, so indexing by row is valid for options that never
    // occur.
    parsed_.occurrences.resize(table.size());
  }

  std::optional<ArgumentError> run() {
    bool options_ended = false;
    for (next_ = 0; next_ < arguments_.size();) {
      // The cursor moves on before the argument is interpreted, so the readers find `next_` at the
      // argument that may serve as a value.
      const std::string& argument = arguments_[next_++];
      std::optional<ArgumentError> error;
      // The length test has to come before the character tests: it keeps "-" and "" free and makes
      // index 1 valid in the branches below.
      if (options_ended || argument.size() < 2 || argument[0] != '-') {
        parsed_.free.push_back(argument);
      } else if (argument == "--") {
        options_ended = true;
      } else if (argument[1] == '-') {
        error = read_long(std::string_view(argument).substr(2));
      } else {
        error = read_short_group(std::string_view(argument).substr(1));
      }
      if (error) return error;
    }
    return std::nullopt;
  }

  // Moves the result out, so it is meant to be called once, after `run` has returned no error.
  ParsedArguments take() { return std::move(parsed_); }

 private:
  std::optional<ArgumentError> read_long(std::string_view text) {
    // Splits at the first `=`: `a=b=c` gives the name `a` and the value `b=c`. Without one, `npos`
    // makes `substr` take the whole text as the name.
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::optional<std::size_t> option = find_long(table_, name);
    if (!option) return unrecognized(name);
    if (equals != std::string_view::npos) {
      if (!table_[*option].takes_value()) {
        return ArgumentError{"Option '" + std::string(name) + "' does not take an argument"};
      }
      // An attached value may be empty: `--name=` records "" and does not consume the next
      // argument.
      record(*option, std::string(text.substr(equals + 1)));
      return std::nullopt;
    }
    return record_with_next_value(*option, name);
  }

  // With `v` a flag and `o` taking a value, the group `vofile` records "" for `v` and "file" for
  // `o`, then stops, since the rest of the group was the value.
  std::optional<ArgumentError> read_short_group(std::string_view group) {
    for (std::size_t at = 0; at < group.size(); ++at) {
      const std::optional<std::size_t> option = find_short(table_, group[at]);
      if (!option) return unrecognized(group.substr(at, character_length(group, at)));
      if (!table_[*option].takes_value()) {
        record(*option, "");
        continue;
      }
      // A short option's value is the rest of its group when there is one.
      if (at + 1 < group.size()) {
        record(*option, std::string(group.substr(at + 1)));
        return std::nullopt;
      }
      return record_with_next_value(*option, group.substr(at, 1));
    }
    return std::nullopt;
  }

  std::optional<ArgumentError> record_with_next_value(std::size_t option,
                                                      std::string_view written) {
    // Matters for long options; a short flag has already been recorded by `read_short_group` and
    // does not get here.
    if (!table_[option].takes_value()) {
      record(option, "");
      return std::nullopt;
    }
    // The next argument is the value whatever it looks like, "--" included.
    if (next_ >= arguments_.size()) return missing_value(written);
    record(option, arguments_[next_++]);
    return std::nullopt;
  }

  void record(std::size_t option, std::string value) {
    parsed_.occurrences[option].push_back(std::move(value));
  }

  std::span<const std::string> arguments_;
  std::span<const OptionSpec> table_;
  // Index of the first argument not yet consumed, shared by `run` and `record_with_next_value`.
  std::size_t next_ = 0;
  ParsedArguments parsed_;
};

}  // namespace

std::variant<ParsedArguments, ArgumentError> parse_arguments(std::span<const std::string> arguments,
                                                             std::span<const OptionSpec> table) {
  Splitter splitter(arguments, table);
  if (std::optional<ArgumentError> error = splitter.run()) return *std::move(error);
  ParsedArguments parsed = splitter.take();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i].repeatable && parsed.occurrences[i].size() > 1) {
      return ArgumentError{"Option '" + table[i].name() + "' given more than once"};
    }
  }
  return parsed;
}

}  // namespace runner
