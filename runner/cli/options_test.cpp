/*
 * Tests `parse_run_options` mostly through tables: each `Row` holds arguments, environment
 * settings and the expected outcome. `check_rows` parses a row with settings made from its own map
 * and compares either the full `RunOptions` or the kind and text of the error. Expected options
 * are written as changes to the defaults, so a row names only what differs and an unexpected
 * change elsewhere still fails. Two tests at the end work without the table because they look at
 * what the limits do and at the program name.
 */
#include "runner/cli/options.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace runner {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;
using Adjust = std::function<void(RunOptions&)>;

/// What one command line should give.
struct Expected {
  // One kind for each alternative of `ParseOutcome`.
  enum class Kind { options, usage_error, setting_error, help };
  Kind kind;
  std::string message;  // for the two errors
  // Empty for the other three kinds; calling it there would throw, so `check_rows` calls it for
  // `options` only.
  Adjust adjust;        // turns default options into the expected ones
};

// This and the next three functions build the expected outcome, so that a row reads as arguments,
// settings, result.
Expected usage(std::string message) {
  return {Expected::Kind::usage_error, std::move(message), {}};
}
// Expects a `SettingError`, the error for a bad environment value, as opposed to `usage` for a bad
// argument.
Expected stop(std::string message) {
  return {Expected::Kind::setting_error, std::move(message), {}};
}
// Expects help; the program name in it is checked by a test of its own.
Expected help() {
  return {Expected::Kind::help, {}, {}};
}
// `adjust` receives a default `RunOptions` and changes the fields the command line should have
// changed.
Expected options(Adjust adjust) {
  return {Expected::Kind::options, {}, std::move(adjust)};
}

// One parse. The settings are those of this row alone, so rows do not influence each other.
struct Row {
  std::vector<std::string> arguments;  // after the program path
  Variables settings;
  Expected expected;
};

// Only half of what unstable options need: the arguments must also contain `-Z unstable-options`.
const Variables kUnstable{{"RUNNER_UNSTABLE", "1"}};

// Adds the unstable setting to a row's other settings. It uses another value than `kUnstable`, so
// the rows together show that its presence decides and not its text. The map is taken by value, so
// the caller's stays as it was.
Variables unstable_with(Variables more) {
  more.emplace("RUNNER_UNSTABLE", "");
  return more;
}

// Labels a row in failure messages in the form of a shell line, such as: RUNNER_NOCAPTURE=0 prog
// '--nocapture'. The quotes make empty arguments visible, and the settings come sorted by name
// because the map is.
std::string describe(const std::vector<std::string>& arguments, const Variables& settings) {
  std::string text;
  for (const auto& [name, value] : settings) text += name + "=" + value + " ";
  text += "prog";
  for (const std::string& argument : arguments) text += " '" + argument + "'";
  return text;
}

// Puts the kind and the message into one string, so a single comparison checks both and a failure
// shows what came instead.
std::string describe(const ParseOutcome& outcome) {
  if (std::holds_alternative<RunOptions>(outcome)) return "options";
  if (std::holds_alternative<HelpRequested>(outcome)) return "help";
  if (const auto* error = std::get_if<UsageError>(&outcome))
    return "usage error: " + error->message;
  // The other three alternatives are ruled out above, so this `get` cannot throw.
  return "setting error: " + std::get<SettingError>(outcome).message;
}

/// The fields a mismatch is most likely in, so a failure says which.
void expect_same(const RunOptions& found, const RunOptions& expected, const std::string& where) {
  // Adds the row's label to every failure in this function, since the field comparisons do not
  // name the row themselves.
  SCOPED_TRACE(where);
  EXPECT_EQ(found.filters, expected.filters);
  EXPECT_EQ(found.skip, expected.skip);
  EXPECT_EQ(found.exact, expected.exact);
  EXPECT_EQ(found.ignored_mode, expected.ignored_mode);
  EXPECT_EQ(found.exclude_expected_failure, expected.exclude_expected_failure);
  EXPECT_EQ(found.list_mode, expected.list_mode);
  EXPECT_EQ(found.run_cases, expected.run_cases);
  EXPECT_EQ(found.run_benchmarks, expected.run_benchmarks);
  EXPECT_EQ(found.logfile, expected.logfile);
  EXPECT_EQ(found.no_capture, expected.no_capture);
  EXPECT_EQ(found.color, expected.color);
  EXPECT_EQ(found.format, expected.format);
  EXPECT_EQ(found.worker_threads, expected.worker_threads);
  EXPECT_EQ(found.shuffle, expected.shuffle);
  EXPECT_EQ(found.shuffle_seed, expected.shuffle_seed);
  // Presence is compared apart from the content, so a failure tells missing limits from wrong
  // ones.
  EXPECT_EQ(found.time_limits.has_value(), expected.time_limits.has_value());
  EXPECT_TRUE(found.time_limits == expected.time_limits);
  EXPECT_EQ(found.show_output, expected.show_output);
  EXPECT_EQ(found.fail_fast, expected.fail_fast);
  EXPECT_EQ(found.allow_unstable, expected.allow_unstable);
  EXPECT_EQ(found.force_in_process, expected.force_in_process);
  // Compares the whole struct, which also covers `test_filter` and `shard`: the parser does not
  // set them, so they must still be empty. A field added to `RunOptions` later is covered too.
  EXPECT_TRUE(found == expected) << "a field not checked above differs";
}

// Runs each row on its own. The checks used here do not abort the test, so one wrong row does not
// hide the ones after it.
void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const std::string where = describe(row.arguments, row.settings);
    // The parser drops the first argument as the program path; without this entry it would swallow
    // the row's first argument.
    std::vector<std::string> arguments{"prog"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const ParseOutcome outcome = parse_run_options(arguments, fixed_settings(row.settings));
    switch (row.expected.kind) {
      case Expected::Kind::options: {
        // `get_if` gives null for another kind. The row is then reported with the outcome it did
        // give, and the `break` leaves the switch before the pointer is used.
        const auto* found = std::get_if<RunOptions>(&outcome);
        if (found == nullptr) {
          ADD_FAILURE() << where << "\n  gave " << describe(outcome);
          break;
        }
        // Starts from the defaults, so a row that says nothing about a field expects its default.
        RunOptions expected;
        row.expected.adjust(expected);
        expect_same(*found, expected, where);
        break;
      }
      case Expected::Kind::help:
        EXPECT_EQ(describe(outcome), "help") << where;
        break;
      case Expected::Kind::usage_error:
        EXPECT_EQ(describe(outcome), "usage error: " + row.expected.message) << where;
        break;
      case Expected::Kind::setting_error:
        EXPECT_EQ(describe(outcome), "setting error: " + row.expected.message) << where;
        break;
    }
  }
}

// Changes nothing: for rows that should give the plain defaults, and the default for `limits`
// further down.
const Adjust kDefaults = [](RunOptions&) {};

// Covers the split into options, values and free arguments. Long names need to be complete, so
// `--col` does not stand for `--color`. Messages use the long name where there is one, so `-q -q`
// reports `quiet`, while `Z` has only its letter. The row with \xc3\xa9 holds one character of two
// bytes, and the message must show both. The two spellings `--no-capture` and `--nocapture` are
// separate table rows, so giving both is no repetition.
TEST(ParseRunOptions, ArgumentSyntax) {
  check_rows({
      {{}, {}, options(kDefaults)},
      {{"--colour"}, {}, usage("Unrecognized option: 'colour'")},
      {{"--colour=red"}, {}, usage("Unrecognized option: 'colour'")},
      {{"--col"}, {}, usage("Unrecognized option: 'col'")},
      {{"--=x"}, {}, usage("Unrecognized option: ''")},
      {{"-x"}, {}, usage("Unrecognized option: 'x'")},
      {{"-qx"}, {}, usage("Unrecognized option: 'x'")},
      {{"-q\xc3\xa9"}, {}, usage("Unrecognized option: '\xc3\xa9'")},
      {{"-q="}, {}, usage("Unrecognized option: '='")},
      {{"--exact=yes"}, {}, usage("Option 'exact' does not take an argument")},
      {{"--exact="}, {}, usage("Option 'exact' does not take an argument")},
      {{"--exact", "--exact"}, {}, usage("Option 'exact' given more than once")},
      {{"-q", "-q"}, {}, usage("Option 'quiet' given more than once")},
      {{"-qq"}, {}, usage("Option 'quiet' given more than once")},
      {{"-q", "--quiet"}, {}, usage("Option 'quiet' given more than once")},
      {{"--no-capture", "--nocapture"}, {}, options([](RunOptions& o) { o.no_capture = true; })},
      {{"--test-threads"}, {}, usage("Argument to option 'test-threads' missing")},
      {{"-Z"}, kUnstable, usage("Argument to option 'Z' missing")},
      {{"-qZ"}, kUnstable, usage("Argument to option 'Z' missing")},
      {{"-Z", "a", "-Zb"}, kUnstable, usage("Option 'Z' given more than once")},
      // Unknown options are found while reading; repetitions only afterwards.
      {{"--exact", "--exact", "--bogus"}, {}, usage("Unrecognized option: 'bogus'")},
      {{"--exact", "--exact", "--test-threads"},
       {},
       usage("Argument to option 'test-threads' missing")},
      // Repetitions are reported in table order, not argument order.
      {{"--quiet", "--quiet", "--list", "--list"}, {}, usage("Option 'list' given more than once")},
      {{"--skip", "a", "--skip", "b"}, {}, options([](RunOptions& o) {
         // `skip` is the one option marked as repeatable; its values are kept in argument order.
         o.skip = {"a", "b"};
       })},
      {{"--skip", "--exact"}, {}, options([](RunOptions& o) { o.skip = {"--exact"}; })},
      {{"--skip=x=y", "--skip="}, {}, options([](RunOptions& o) {
         // Only the first equals sign separates name and value, so the first value is "x=y". A
         // sign with nothing behind it gives an empty value and not a missing one.
         o.skip = {"x=y", ""};
       })},
      {{"--logfile", "--"}, {}, options([](RunOptions& o) { o.logfile = "--"; })},
      {{"a", "--exact", "b"}, {}, options([](RunOptions& o) {
         // Free arguments may stand before and after options, and their order is kept.
         o.filters = {"a", "b"};
         o.exact = true;
       })},
      {{"-", ""}, {}, options([](RunOptions& o) {
         // A lone dash and an empty argument are no options; they become filters.
         o.filters = {"-", ""};
       })},
      {{"x", "--", "--bogus", "-q", "--"}, {}, options([](RunOptions& o) {
         // The first "--" ends the options and is dropped. What follows is free even if it looks
         // like an option, including a second "--".
         o.filters = {"x", "--bogus", "-q", "--"};
       })},
      {{"-Zunstable-options"}, kUnstable, options([](RunOptions& o) { o.allow_unstable = true; })},
      {{"-qZunstable-options"}, kUnstable, options([](RunOptions& o) {
         // `q` takes no value, so reading goes on in the same argument to `Z`, which takes the
         // remaining text as its value.
         o.allow_unstable = true;
         o.format = ReportFormat::terse;
       })},
  });
}

// Help is answered between the split and the checks. Bad colors, locked formats, conflicting
// options and a malformed time setting therefore do not matter beside `-h`. A repeated or unknown
// option, or a value given to `--help`, is found by the split and still wins.
TEST(ParseRunOptions, HelpWinsOverLaterChecksButNotOverTheSyntax) {
  check_rows({
      {{"-h"}, {}, help()},
      {{"--help", "--color", "purple"}, {}, help()},
      {{"--color=purple", "-h"}, {}, help()},
      {{"-qh", "--format", "json", "--fail-fast", "-Z", "x"}, {}, help()},
      {{"-h", "--include-ignored", "--ignored"}, {}, help()},
      {{"-h", "--report-time"}, unstable_with({{"RUNNER_TIME_UNIT", "bad"}}), help()},
      {{"-h", "-h"}, {}, usage("Option 'help' given more than once")},
      {{"-h", "--bogus"}, {}, usage("Unrecognized option: 'bogus'")},
      {{"--help=yes"}, {}, usage("Option 'help' does not take an argument")},
  });
}

// Covers the values of single options, valid and not. For numbers the three reasons are kept
// apart: empty text, a wrong character, and a number too large. The row "+00" shows that zero is
// judged by its value and not by its spelling.
TEST(ParseRunOptions, OptionValues) {
  check_rows({
      {{"--test-threads=0"}, {}, usage("argument for --test-threads must not be 0")},
      {{"--test-threads", "+00"}, {}, usage("argument for --test-threads must not be 0")},
      {{"--test-threads=-1"},
       {},
       usage("argument for --test-threads must be a number > 0 (error: invalid digit found in "
             "string)")},
      {{"--test-threads="},
       {},
       usage("argument for --test-threads must be a number > 0 (error: cannot parse integer "
             "from empty string)")},
      {{"--test-threads", "+"},
       {},
       usage("argument for --test-threads must be a number > 0 (error: invalid digit found in "
             "string)")},
      {{"--test-threads", "2x"},
       {},
       usage("argument for --test-threads must be a number > 0 (error: invalid digit found in "
             "string)")},
      {{"--test-threads", "18446744073709551616"},
       {},
       usage("argument for --test-threads must be a number > 0 (error: number too large to fit "
             "in target type)")},
      {{"--test-threads", "18446744073709551615"}, {}, options([](RunOptions& o) {
         // The largest 64-bit value is accepted as it is; the row above, one higher, must fail.
         o.worker_threads = 18446744073709551615u;
       })},
      {{"--test-threads", "+4"}, {}, options([](RunOptions& o) { o.worker_threads = 4; })},
      {{"--color", "xyz"},
       {},
       usage("argument for --color must be auto, always, or never (was xyz)")},
      {{"--color="}, {}, usage("argument for --color must be auto, always, or never (was )")},
      {{"--color", "always"}, {}, options([](RunOptions& o) { o.color = ColorChoice::always; })},
      {{"--color", "never"}, {}, options([](RunOptions& o) { o.color = ColorChoice::never; })},
      {{"--color", "auto"}, {}, options(kDefaults)},
      {{"--format", "xml"},
       {},
       usage("argument for --format must be pretty, terse, json or junit (was xml)")},
      {{"--format", "json"},
       {},
       usage("The \"json\" format is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      {{"--format=junit"},
       {},
       usage("The \"junit\" format is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      {{"--format", "json", "-Z", "unstable-options"}, kUnstable, options([](RunOptions& o) {
         // `-Z` comes after `--format` here and still unlocks it, because the checks run in their
         // own order and not in that of the arguments.
         o.format = ReportFormat::json;
         o.allow_unstable = true;
       })},
      {{"--format", "junit", "-Z", "unstable-options"}, kUnstable, options([](RunOptions& o) {
         o.format = ReportFormat::junit;
         o.allow_unstable = true;
       })},
      {{"-q"}, {}, options([](RunOptions& o) { o.format = ReportFormat::terse; })},
      {{"--format=terse"}, {}, options([](RunOptions& o) { o.format = ReportFormat::terse; })},
      {{"-q", "--format", "pretty"}, {}, options(kDefaults)},
      {{"--include-ignored", "--ignored"},
       {},
       usage("the options --include-ignored and --ignored are mutually exclusive")},
      {{"--include-ignored"}, {}, options([](RunOptions& o) {
         // `yes` adds the ignored cases to the others, while `only` in the next row leaves the
         // others out.
         o.ignored_mode = IgnoredMode::yes;
       })},
      {{"--ignored"}, {}, options([](RunOptions& o) { o.ignored_mode = IgnoredMode::only; })},
      {{"--bench"}, {}, options([](RunOptions& o) {
         o.run_benchmarks = true;
         // Benchmarks alone switch the cases off. The next row adds `--test` and expects
         // `run_cases` back at its default of true.
         o.run_cases = false;
       })},
      {{"--bench", "--test"}, {}, options([](RunOptions& o) { o.run_benchmarks = true; })},
      {{"--test"}, {}, options(kDefaults)},
      {{"--list", "--exact", "--show-output", "--logfile", "out.log"},
       {},
       options([](RunOptions& o) {
         // These four options do not affect each other, so one row covers them all.
         o.list_mode = true;
         o.exact = true;
         o.show_output = true;
         o.logfile = "out.log";
       })},
  });
}

// Each row makes two checks fail and expects the error of the one that runs first. In all rows but
// the last, the arguments belonging to the later check come first, so a parser that reported in
// argument order would fail. The last row also shows that a bad time setting is reported before a
// bad seed argument. Reordering `kChecks` should show up here.
TEST(ParseRunOptions, ChecksRunInTheirOrder) {
  check_rows({
      {{"--color=bad", "--fail-fast"},
       {},
       usage("The \"fail-fast\" flag is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      {{"--format=json", "--test-threads=0"},
       {},
       usage("argument for --test-threads must not be 0")},
      {{"--test-threads=0", "--include-ignored", "--ignored"},
       {},
       usage("the options --include-ignored and --ignored are mutually exclusive")},
      {{"--format=bad", "--color=bad"},
       {},
       usage("argument for --color must be auto, always, or never (was bad)")},
      {{"--shuffle-seed=x", "--shuffle"},
       {},
       usage("The \"shuffle\" flag is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      {{"--include-ignored", "--ignored", "--shuffle-seed=x"},
       {},
       usage("The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      {{"-Z", "unstable-options", "--report-time", "--shuffle-seed=x"},
       unstable_with({{"RUNNER_TIME_UNIT", "1"}}),
       stop("Duration variable RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
            "but got 1")},
  });
}

// Unstable options need both the environment setting and `-Z unstable-options`; the rows leave out
// one, the other or both. Rows with several locked flags expect the one that stands first in the
// parser's list, wherever it is among the arguments. The last rows have everything unlocked and
// check the seed as a number.
TEST(ParseRunOptions, UnstableOptionsNeedTheSwitch) {
  // Builds the message for flags. `shuffle-seed` takes a value and is called an option in its
  // message, so its row spells the text out.
  const auto refused = [](const std::string& flag) {
    return usage("The \"" + flag +
                 "\" flag is only accepted on the nightly compiler with -Z unstable-options");
  };
  check_rows({
      {{"-Z", "unstable-options"},
       {},
       usage("the option `Z` is only accepted on the nightly compiler")},
      {{"-Z", "wrong"}, {}, usage("the option `Z` is only accepted on the nightly compiler")},
      {{"-Z", "wrong"}, kUnstable, usage("Unrecognized option to `Z`")},
      {{"--force-run-in-process"}, {}, refused("force-run-in-process")},
      {{"--exclude-expected-failures"}, {}, refused("exclude-expected-failures")},
      {{"--fail-fast"}, {}, refused("fail-fast")},
      {{"--report-time"}, {}, refused("report-time")},
      {{"--ensure-time"}, {}, refused("ensure-time")},
      {{"--shuffle"}, {}, refused("shuffle")},
      {{"--shuffle-seed", "1"},
       {},
       usage("The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
             "unstable-options")},
      // The bootstrap setting alone unlocks nothing.
      {{"--fail-fast"}, kUnstable, refused("fail-fast")},
      {{"--ensure-time", "--fail-fast", "--force-run-in-process"},
       {},
       refused("force-run-in-process")},
      {{"--ensure-time", "--exclude-expected-failures"}, {}, refused("exclude-expected-failures")},
      {{"--ensure-time", "--report-time"}, {}, refused("report-time")},
      {{"-Zunstable-options", "--force-run-in-process", "--exclude-expected-failures",
        "--fail-fast", "--shuffle", "--shuffle-seed=+18446744073709551615"},
       kUnstable,
       options([](RunOptions& o) {
         // With the switch accepted, all these flags pass at once and each sets its own field.
         o.allow_unstable = true;
         o.force_in_process = true;
         o.exclude_expected_failure = true;
         o.fail_fast = true;
         o.shuffle = true;
         // The plus is allowed and the value is the largest that fits; a later row goes one higher
         // and is refused.
         o.shuffle_seed = 18446744073709551615u;
       })},
      {{"-Zunstable-options", "--shuffle-seed", "abc"},
       kUnstable,
       usage("argument for --shuffle-seed must be a number (error: invalid digit found in "
             "string)")},
      {{"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
       kUnstable,
       usage("argument for --shuffle-seed must be a number (error: number too large to fit in "
             "target type)")},
      {{"-Zunstable-options", "--shuffle-seed="},
       kUnstable,
       usage("argument for --shuffle-seed must be a number (error: cannot parse integer from "
             "empty string)")},
  });
}

// Covers the settings that stand in for options. Capture is read without the unstable switch,
// while both shuffle settings need it. The switch itself takes two parts: the row with the setting
// but without `-Z` still gives the defaults and does not complain about the seed "x".
TEST(ParseRunOptions, EnvironmentSettings) {
  // Wraps an expectation for rows with the switch on, so they need not repeat `allow_unstable`.
  const auto unstable = [](Adjust more) {
    // `more` is captured by copy, because the inner function is kept in the row and runs long
    // after this call has returned.
    return options([more](RunOptions& o) {
      o.allow_unstable = true;
      more(o);
    });
  };
  const std::vector<std::string> z{"-Z", "unstable-options"};
  // Settings are compared as text: "00" is not "0" and so turns capturing off. A seed setting
  // alone fills `shuffle_seed` but leaves `shuffle` false. In the last row the seed from the
  // command line is used and the malformed setting is never parsed.
  check_rows({
      {{}, {{"RUNNER_NOCAPTURE", "1"}}, options([](RunOptions& o) { o.no_capture = true; })},
      {{}, {{"RUNNER_NOCAPTURE", ""}}, options([](RunOptions& o) { o.no_capture = true; })},
      {{}, {{"RUNNER_NOCAPTURE", "00"}}, options([](RunOptions& o) { o.no_capture = true; })},
      {{}, {{"RUNNER_NOCAPTURE", "0"}}, options(kDefaults)},
      {{"--nocapture"}, {{"RUNNER_NOCAPTURE", "0"}}, options([](RunOptions& o) {
         // The flag wins although the setting says "0".
         o.no_capture = true;
       })},
      // Shuffle settings count only once unstable options are allowed.
      {{}, {{"RUNNER_SHUFFLE", "1"}, {"RUNNER_SHUFFLE_SEED", "x"}}, options(kDefaults)},
      {{},
       unstable_with({{"RUNNER_SHUFFLE", "1"}, {"RUNNER_SHUFFLE_SEED", "x"}}),
       options(kDefaults)},
      {z, unstable_with({{"RUNNER_SHUFFLE", "yes"}}),
       unstable([](RunOptions& o) { o.shuffle = true; })},
      {z, unstable_with({{"RUNNER_SHUFFLE", ""}}),
       unstable([](RunOptions& o) { o.shuffle = true; })},
      {z, unstable_with({{"RUNNER_SHUFFLE", "0"}}), unstable(kDefaults)},
      {z, unstable_with({{"RUNNER_SHUFFLE_SEED", "+42"}}),
       unstable([](RunOptions& o) { o.shuffle_seed = 42; })},
      {z, unstable_with({{"RUNNER_SHUFFLE_SEED", "x1"}}),
       stop("RUNNER_SHUFFLE_SEED is `x1`, should be a number.")},
      {z, unstable_with({{"RUNNER_SHUFFLE_SEED", ""}}),
       stop("RUNNER_SHUFFLE_SEED is ``, should be a number.")},
      {{"-Zunstable-options", "--shuffle-seed=7"},
       unstable_with({{"RUNNER_SHUFFLE_SEED", "x"}}),
       unstable([](RunOptions& o) { o.shuffle_seed = 7; })},
  });
}

// Covers the three threshold settings and the messages for malformed ones. Each valid row sets one
// threshold and expects the other two to keep their defaults.
TEST(ParseRunOptions, TimeLimitSettings) {
  // Builds the expected options of a measuring run: default limits, the given `enforce`, and then
  // whatever `more` changes.
  const auto limits = [](bool enforce, Adjust more = kDefaults) {
    return options([enforce, more](RunOptions& o) {
      o.allow_unstable = true;
      o.time_limits = TimeLimits{};
      o.time_limits->enforce = enforce;
      // Runs last, because the functions made by `with` call `time_limits.value()`, which throws
      // while the limits are empty.
      more(o);
    });
  };
  // Makes a change to one threshold. The member pointer selects which, so `&TimeLimits::unit` with
  // 10 and 20 expects a warning time of 10 ms and a critical time of 20 ms.
  const auto with = [](TimeThreshold TimeLimits::*kind, int warn, int critical) -> Adjust {
    // Copies the pointer and both numbers, since the function outlives this call.
    return [=](RunOptions& o) {
      o.time_limits.value().*
          kind = {std::chrono::milliseconds(warn), std::chrono::milliseconds(critical)};
    };
  };
  // Both argument lists switch measuring on; they differ only in the expected `enforce`.
  const std::vector<std::string> report{"-Zunstable-options", "--report-time"};
  const std::vector<std::string> ensure{"-Zunstable-options", "--ensure-time"};
  // "+7,+7" passes because equal limits are allowed and numbers may carry a plus. "10,20,30" is
  // split at its first comma, so the message quotes "20,30". The rows with two bad settings expect
  // the message for the one read first, whatever the order in the map.
  check_rows({
      {report, kUnstable, limits(false)},
      {ensure, kUnstable, limits(true)},
      {{"-Zunstable-options", "--ensure-time", "--report-time"}, kUnstable, limits(true)},
      // Without either flag the settings are not read at all.
      {{"-Zunstable-options"},
       unstable_with({{"RUNNER_TIME_UNIT", "x"}}),
       options([](RunOptions& o) { o.allow_unstable = true; })},
      {report, unstable_with({{"RUNNER_TIME_UNIT", "10,20"}}),
       limits(false, with(&TimeLimits::unit, 10, 20))},
      {report, unstable_with({{"RUNNER_TIME_INTEGRATION", "+7,+7"}}),
       limits(false, with(&TimeLimits::integration, 7, 7))},
      {ensure, unstable_with({{"RUNNER_TIME_DOC", "0,3000"}}),
       limits(true, with(&TimeLimits::doc_example, 0, 3000))},
      {report, unstable_with({{"RUNNER_TIME_UNIT", "10"}}),
       stop("Duration variable RUNNER_TIME_UNIT expected to have 2 numbers separated by comma, "
            "but got 10")},
      {report, unstable_with({{"RUNNER_TIME_UNIT", "a,20"}}),
       stop("Duration value in variable RUNNER_TIME_UNIT is expected to be a number, but got a")},
      {report, unstable_with({{"RUNNER_TIME_INTEGRATION", "10,"}}),
       stop("Duration value in variable RUNNER_TIME_INTEGRATION is expected to be a number, but "
            "got ")},
      {report, unstable_with({{"RUNNER_TIME_DOC", "10,20,30"}}),
       stop("Duration value in variable RUNNER_TIME_DOC is expected to be a number, but got "
            "20,30")},
      {report, unstable_with({{"RUNNER_TIME_DOC", "-1,20"}}),
       stop("Duration value in variable RUNNER_TIME_DOC is expected to be a number, but got -1")},
      {report, unstable_with({{"RUNNER_TIME_UNIT", "30,20"}}),
       stop("Test execution warn time should be less or equal to the critical time")},
      // Unit first, then integration, then documentation examples.
      {report, unstable_with({{"RUNNER_TIME_DOC", "x"}, {"RUNNER_TIME_UNIT", "2,1"}}),
       stop("Test execution warn time should be less or equal to the critical time")},
      {report, unstable_with({{"RUNNER_TIME_DOC", "x"}, {"RUNNER_TIME_INTEGRATION", "1"}}),
       stop("Duration variable RUNNER_TIME_INTEGRATION expected to have 2 numbers separated by "
            "comma, but got 1")},
  });
}

// Uses the largest 64-bit count for both limits and checks how they behave, not what value they
// are stored as. Cast to a signed type without the cap, that count would become -1, and even the
// shortest case would be over the limit.
TEST(ParseRunOptions, HugeTimeLimitsStayComparable) {
  const std::vector<std::string> arguments{"prog", "-Zunstable-options", "--ensure-time"};
  const Settings settings = fixed_settings({
      {"RUNNER_UNSTABLE", "1"},
      {"RUNNER_TIME_UNIT", "18446744073709551615,18446744073709551615"},
  });
  const ParseOutcome outcome = parse_run_options(arguments, settings);
  // An assertion that ends the test, since `std::get` below would throw on any other outcome.
  ASSERT_TRUE(std::holds_alternative<RunOptions>(outcome)) << describe(outcome);
  // Refers into `outcome`, which must stay alive as long as the limits are used.
  const TimeLimits& limits = std::get<RunOptions>(outcome).time_limits.value();
  // 87600 hours, far below the cap of about 292 years, so neither limit may be reached.
  const auto ten_years = std::chrono::hours(24 * 365 * 10);
  EXPECT_FALSE(limits.is_slow(TestType::unit, ten_years));
  EXPECT_FALSE(limits.is_critical(TestType::unit, ten_years));
  // The cap is rounded down to whole milliseconds, so the longest possible duration lies just
  // above it and must count as critical.
  EXPECT_TRUE(limits.is_critical(TestType::unit, std::chrono::nanoseconds::max()));
}

// The first argument comes back unchanged, with its directory and not shortened to the file name.
// The table rows cannot show this, because `describe` leaves the program out.
TEST(ParseRunOptions, HelpNamesTheProgramAsGiven) {
  const ParseOutcome outcome = parse_run_options({"./bin/suite", "--help"}, fixed_settings({}));
  ASSERT_TRUE(std::holds_alternative<HelpRequested>(outcome)) << describe(outcome);
  EXPECT_EQ(std::get<HelpRequested>(outcome).program, "./bin/suite");
}

}  // namespace
}  // namespace runner
