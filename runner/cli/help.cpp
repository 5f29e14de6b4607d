/*
 * Builds the help text from the option table: a usage line, one block per visible option and a
 * fixed closing text. `help_row` lays a block out in two columns, with the names from
 * `option_names` on the left and the description, filled by `wrap`, on the right. The small text
 * helpers pass views into the caller's text, so that text must outlive them; `wrap` returns
 * strings of its own because it joins words.
 */
#include "runner/cli/help.hpp"

#include <vector>

#include "runner/cli/arguments.hpp"
#include "runner/cli/options.hpp"

namespace runner {
namespace {

constexpr std::size_t kDescriptionColumn = 24;
// Together with the description column this keeps lines within 24 + 54 = 78 characters, unless a
// single word or an option's names are longer.
constexpr std::size_t kDescriptionWidth = 54;

constexpr std::string_view kClosingText =
    R"(The FILTER string is tested against the name of all tests, and only those
tests whose names contain the filter are run. Multiple filter strings may
be passed, which will run all tests matching any of the filters.

By default, all tests are run in parallel. This can be altered with the
--test-threads flag when running tests (set it to 1).

By default, the tests are run in alphabetical order. Use --shuffle to run
the tests in random order. Pass the generated "shuffle seed" to
--shuffle-seed to run the tests in the same order again. Note that
--shuffle and --shuffle-seed do not affect whether the tests are run in
parallel.

All tests have their standard output and standard error captured by default.
Logging is not captured by default.

Test Attributes:

    `RUNNER_CASE(name) { ... }` - defines a test case: a function that takes
        no arguments. It passes when it returns and fails at its first failed
        check.
    `RUNNER_BENCHMARK(name) { ... }` - defines a benchmark: a function that
        takes the Bencher. Benchmarks run only with --bench.
    `RUNNER_ATTRIBUTES(name, {.expected_failure = ...})` - the case passes only
        when it fails; when the expected failure carries a text, the failure
        message must also contain that text.
    `RUNNER_ATTRIBUTES(name, {.ignore = true})` - the case is ignored: it runs
        only with --ignored or --include-ignored.)";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Keeps empty parts: "a||b" split at '|' gives "a", "" and "b", and an empty text gives one empty
// part. The loop runs one step past the last character so that the final part is added as well.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == separator) {
      parts.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

// Runs of spaces give empty parts, which are dropped here, so extra spacing in a description does
// not reach the help.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  for (std::string_view part : split(line, ' ')) {
    part = trim(part);
    if (!part.empty()) found.push_back(part);
  }
  return found;
}

/// One description line's words, greedily filled into lines of at most the
/// description width; a word longer than that stands alone.
std::vector<std::string> wrap(std::string_view line) {
  std::vector<std::string> wrapped;
  for (std::string_view word : words(line)) {
    // The 1 is the space that would join the word to the line. A line of 48 characters still takes
    // a word of 5, since 48 + 1 + 5 = 54, but not one of 6. Sizes are counted in bytes.
    if (!wrapped.empty() && wrapped.back().size() + 1 + word.size() <= kDescriptionWidth) {
      wrapped.back() += ' ';
      wrapped.back() += word;
    } else {
      wrapped.emplace_back(word);
    }
  }
  return wrapped;
}

// The indent and the short form, as in "    -h, ", take eight characters, and a missing short form
// is replaced by four spaces, so long names start in the same column.
std::string option_names(const OptionSpec& option) {
  std::string names = "    ";
  if (option.short_name != 0) {
    names += '-';
    names += option.short_name;
    names += option.long_name.empty() ? " " : ", ";
  } else {
    names += "    ";  // keeps long names aligned under those with a short form
  }
  if (!option.long_name.empty()) {
    names += "--";
    names += option.long_name;
    names += ' ';
  }
  names += option.value_name;
  return names;
}

}  // namespace

std::string help_row(const OptionSpec& option) {
  const std::string indent(kDescriptionColumn, ' ');
  std::string row = option_names(option);
  // The comparison is strict so that at least one space separates names from description. Names of
  // 23 characters are padded by one; at 24 the description starts on the next line.
  if (row.size() < kDescriptionColumn) {
    row.resize(kDescriptionColumn, ' ');
  } else {
    row += '\n' + indent;
  }
  // Spans both loops: the first piece continues the row already begun, and each later piece starts
  // an indented line, whether it comes from wrapping or from a '\n' in the description. A blank
  // description line has no words and so adds nothing.
  bool first = true;
  for (std::string_view line : split(trim(option.description), '\n')) {
    for (const std::string& piece : wrap(line)) {
      if (!first) row += '\n' + indent;
      row += piece;
      first = false;
    }
  }
  return row;
}

std::string help_text(const std::string& program, std::span<const OptionSpec> table) {
  std::string text = "Usage: " + program + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  for (const OptionSpec& option : table) {
    if (option.hidden) continue;
    text += help_row(option);
    text += '\n';
  }
  // The last row has already ended its line, so these two breaks show as two blank lines before
  // the closing text.
  text += "\n\n";
  text += kClosingText;
  text += '\n';
  return text;
}

std::string help_text(const std::string& program) {
  return help_text(program, run_option_table());
}

}  // namespace runner
