/*
 * Turns the argument list and the environment settings into a `RunOptions`, a help request or one
 * of two kinds of error. `parse_run_options` drops the program path, has `parse_arguments` split
 * the rest against the option table, answers a help request, and hands everything else to
 * `OptionChecks`. That class runs its checks in a fixed order over one shared `RunOptions`, and
 * the first failure becomes the result. The order matters twice: it decides which of several
 * errors is reported, and the first check sets the `allow_unstable` mark that later ones read.
 */
#include "runner/cli/options.hpp"

#include <array>
#include <limits>

namespace runner {

namespace {

// Positions in the option table; the checks read the table by these.
enum Option : std::size_t {
  // Each enumerator must stand at the position of its row in `kOptionTable`: `kHelp` is 8 and
  // `help` is the ninth row. A new option needs both entries at the same place, or the checks read
  // a neighbour's values.
  kIncludeIgnored,
  kIgnored,
  kForceRunInProcess,
  kExcludeExpectedFailures,
  kTest,
  kBench,
  kList,
  kFailFast,
  kHelp,
  kLogfile,
  kNoCapture,
  kNoCaptureOld,
  kTestThreads,
  kSkip,
  kQuiet,
  kExact,
  kColor,
  kFormat,
  kShowOutput,
  kUnstable,
  kReportTime,
  kEnsureTime,
  kShuffle,
  kShuffleSeed,
  // Not an option: it sizes the table. A surplus row fails to compile, but a missing one leaves an
  // empty last row.
  kOptionCount,
};

// A row holds the short letter (0 for none), the long name, the placeholder of the value (empty
// when the option takes none) and the description. Two optional marks follow: the first lets an
// option repeat, as for `skip`, the second hides it from the help, as for `nocapture`.
constexpr std::array<OptionSpec, kOptionCount> kOptionTable{{
    {0, "include-ignored", "", "Run ignored and not ignored tests"},
    {0, "ignored", "", "Run only ignored tests"},
    {0, "force-run-in-process", "",
     "Forces tests to run inside the runner's own process when the build aborts on the first "
     "failure"},
    {0, "exclude-expected-failures", "", "Excludes tests that are marked as expected to fail"},
    {0, "test", "", "Run tests and not benchmarks"},
    {0, "bench", "", "Run benchmarks instead of tests"},
    {0, "list", "", "List all tests and benchmarks"},
    {0, "fail-fast", "", "Don't start new tests after the first failure"},
    {'h', "help", "", "Display this message"},
    {0, "logfile", "PATH", "Write logs to the specified file (deprecated)"},
    {0, "no-capture", "", "don't capture stdout/stderr of each task, allow printing directly"},
    {0, "nocapture", "", "Deprecated, use `--no-capture`", false, true},
    {0, "test-threads", "n_threads", "Number of threads used for running tests in parallel"},
    {0, "skip", "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)", true},
    {'q', "quiet", "",
     "Display one character per test instead of one line. Alias to --format=terse"},
    {0, "exact", "", "Exactly match filters rather than by substring"},
    {0, "color", "auto|always|never",
     "Configure coloring of output:\n"
     "auto = colorize if stdout is a tty and tests are run on serially (default);\n"
     "always = always colorize output;\n"
     "never = never colorize output;"},
    {0, "format", "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "pretty = Print verbose output;\n"
     "terse = Display one character per test;\n"
     "json = Output a json document;\n"
     "junit = Output a JUnit document"},
    {0, "show-output", "", "Show captured stdout of successful tests"},
    {'Z', "", "unstable-options",
     "Enable nightly-only flags:\n"
     "unstable-options = Allow use of experimental features"},
    {0, "report-time", "",
     "Show execution time of each test.\n"
     "Threshold values for colorized output can be configured via\n"
     "`RUNNER_TIME_UNIT`, `RUNNER_TIME_INTEGRATION` and\n"
     "`RUNNER_TIME_DOC` environment variables.\n"
     "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
     "is 0.5 seconds, and the critical time is 2 seconds.\n"
     "Not available for --format=terse"},
    {0, "ensure-time", "",
     "Treat excess of the test execution time limit as error.\n"
     "Threshold values for this option can be configured via\n"
     "`RUNNER_TIME_UNIT`, `RUNNER_TIME_INTEGRATION` and\n"
     "`RUNNER_TIME_DOC` environment variables.\n"
     "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "`CRITICAL_TIME` here means the limit that should not be exceeded by test."},
    {0, "shuffle", "", "Run tests in random order"},
    {0, "shuffle-seed", "SEED",
     "Run tests in random order; seed the random number generator with SEED"},
}};

/// An unsigned decimal number ("+" allowed in front), or why it is not one.
struct ParsedNumber {
  // Empty exactly when the text was refused; `reason` then says why.
  std::optional<std::uint64_t> value;
  // Views a string literal, so it stays valid however long the result is kept.
  std::string_view reason;
};

// Reads digit by digit and accepts nothing else after the optional plus: no spaces, no minus sign.
// Leading zeros are fine, so "+00" gives 0 and callers that need a positive number must test for
// it.
ParsedNumber parse_unsigned(std::string_view text) {
  if (text.empty()) return {std::nullopt, "cannot parse integer from empty string"};
  // Only one plus is dropped. A lone "+" is empty afterwards and counts as an invalid digit, not
  // as an empty string.
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return {std::nullopt, "invalid digit found in string"};
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {std::nullopt, "invalid digit found in string"};
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because the product could wrap around unnoticed. With `value` at
    // 1844674407370955161, the digit 5 passes and gives the 64-bit maximum 18446744073709551615;
    // for the digit 6 the bound drops to 1844674407370955160 and the number is refused.
    if (value > (kMax - digit) / 10)
      return {std::nullopt, "number too large to fit in target type"};
    value = value * 10 + digit;
  }
  return {value, {}};
}

/// A failed check: the outcome the parse ends with.
using Stop = std::optional<ParseOutcome>;

// Returns a filled `Stop`, so a check can return the call directly. An empty `Stop` means the
// check passed.
Stop usage_error(std::string message) {
  return ParseOutcome{UsageError{std::move(message)}};
}
// The counterpart for bad environment values, kept as its own alternative so the caller can tell
// them from a wrong command line.
Stop setting_error(std::string message) {
  return ParseOutcome{SettingError{std::move(message)}};
}

/// Reads the split command line and the settings into `RunOptions`, one
/// check after another; the first failing check ends the parse.
class OptionChecks {
 public:
  OptionChecks(const ParsedArguments& given, const Settings& settings)
      : given_(given), settings_(settings) {}

  // Calls the checks through member pointers until one returns a filled `Stop`. Whatever was
  // already written to `options_` is then dropped with the object.
  ParseOutcome run() {
    using Check = Stop (OptionChecks::*)();
    // The unstable switch must come first, since the checks for unstable flags, shuffling and the
    // format depend on its result. Moving any other entry changes which error wins when a command
    // line has several.
    static constexpr std::array<Check, 10> kChecks{
        &OptionChecks::check_unstable_switch, &OptionChecks::check_unstable_flags,
        &OptionChecks::check_time_limits,     &OptionChecks::check_shuffle,
        &OptionChecks::check_shuffle_seed,    &OptionChecks::check_plain_options,
        &OptionChecks::check_capture,         &OptionChecks::check_test_threads,
        &OptionChecks::check_color,           &OptionChecks::check_format,
    };
    for (Check check : kChecks) {
      if (Stop stop = (this->*check)()) return *std::move(stop);
    }
    return options_;
  }

 private:
  bool given(Option option) const { return given_.given(option); }
  // Callers test `given(option)` first, so the value belongs to an option that was really on the
  // command line.
  const std::string& value(Option option) const { return given_.value(option); }
  std::optional<std::string> setting(const SettingSpec& spec) const { return settings_.text(spec); }

  // Accepts `-Z unstable-options` and sets the mark that unlocks the unstable options. Without
  // `-Z` it passes and leaves them locked, even when the environment setting is present.
  Stop check_unstable_switch() {
    if (!given(kUnstable)) return std::nullopt;
    // Only the presence of the setting counts, not its text. It is tested before the value, so `-Z
    // wrong` without the setting gets this message and not the one about an unrecognized option.
    if (!setting(kUnstableSetting)) {
      return usage_error("the option `Z` is only accepted on the nightly compiler");
    }
    if (value(kUnstable) != "unstable-options") return usage_error("Unrecognized option to `Z`");
    options_.allow_unstable = true;
    return std::nullopt;
  }

  // Passes when the option is absent or unstable options are allowed. `what` is the noun for the
  // message, as in: The "shuffle" flag is only accepted ...
  Stop refuse_unstable(Option option, std::string_view what) const {
    if (options_.allow_unstable || !given(option)) return std::nullopt;
    return usage_error("The \"" + kOptionTable[option].name() + "\" " + std::string(what) +
                       " is only accepted on the nightly compiler with -Z unstable-options");
  }

  // Refuses in the order of the list, not of the arguments: `--ensure-time --fail-fast` is refused
  // for `fail-fast`. The two time flags are only admitted here; `check_time_limits` acts on them.
  Stop check_unstable_flags() {
    for (Option flag :
         {kForceRunInProcess, kExcludeExpectedFailures, kFailFast, kReportTime, kEnsureTime}) {
      if (Stop stop = refuse_unstable(flag, "flag")) return stop;
    }
    options_.force_in_process = given(kForceRunInProcess);
    options_.exclude_expected_failure = given(kExcludeExpectedFailures);
    options_.fail_fast = given(kFailFast);
    return std::nullopt;
  }

  // Either time flag switches measuring on, and only then are the three threshold settings read. A
  // malformed threshold therefore does no harm to a run that measures nothing.
  Stop check_time_limits() {
    if (!given(kReportTime) && !given(kEnsureTime)) return std::nullopt;
    TimeLimits limits;
    // `--ensure-time` enforces the limits even when `--report-time` is given too.
    limits.enforce = given(kEnsureTime);
    if (Stop stop = read_threshold(kTimeUnitSetting, limits.unit)) return stop;
    if (Stop stop = read_threshold(kTimeIntegrationSetting, limits.integration)) return stop;
    if (Stop stop = read_threshold(kTimeDocSetting, limits.doc_example)) return stop;
    options_.time_limits = limits;
    return std::nullopt;
  }

  /// "WARN,CRITICAL" in milliseconds; an absent setting keeps the default.
  Stop read_threshold(const SettingSpec& spec, TimeThreshold& threshold) const {
    const std::string name(spec.name);
    const std::optional<std::string> text = setting(spec);
    if (!text) return std::nullopt;
    // Splits at the first comma only. "10,20,30" becomes "10" and "20,30", and "10," leaves an
    // empty second part; both then fail as numbers.
    const std::size_t comma = text->find(',');
    if (comma == std::string::npos) {
      return setting_error("Duration variable " + name +
                           " expected to have 2 numbers separated by comma, but got " + *text);
    }
    std::array<std::chrono::milliseconds, 2> parts{};
    const std::array<std::string, 2> texts{text->substr(0, comma), text->substr(comma + 1)};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const ParsedNumber number = parse_unsigned(texts[i]);
      if (!number.value) {
        return setting_error("Duration value in variable " + name +
                             " is expected to be a number, but got " + texts[i]);
      }
      parts[i] = clamped_milliseconds(*number.value);
    }
    // Equal limits are allowed: "7,7" passes, "30,20" does not.
    if (parts[0] > parts[1]) {
      return setting_error("Test execution warn time should be less or equal to the critical time");
    }
    // Written only after both parts passed, so a threshold is never half replaced.
    threshold = {parts[0], parts[1]};
    return std::nullopt;
  }

  // Durations are compared in nanoseconds; beyond that range (about 292
  // years) every limit behaves the same, so larger values are capped.
  static std::chrono::milliseconds clamped_milliseconds(std::uint64_t count) {
    // The largest whole number of milliseconds that still fits when converted to nanoseconds. With
    // 64-bit nanoseconds that is 9223372036854.
    constexpr auto kMax = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds::max())
            .count());
    // The cap is applied while the count is unsigned; casting first could turn a huge count
    // negative.
    return std::chrono::milliseconds(static_cast<std::int64_t>(count < kMax ? count : kMax));
  }

  // The flag is refused without the unstable switch, whereas the setting is then silently ignored.
  Stop check_shuffle() {
    if (Stop stop = refuse_unstable(kShuffle, "flag")) return stop;
    options_.shuffle = given(kShuffle);
    // The setting is asked only when the flag is absent, so "0" in the environment cannot cancel
    // `--shuffle`. Any other text turns shuffling on.
    if (options_.allow_unstable && !options_.shuffle) {
      const std::optional<std::string> text = setting(kShuffleSetting);
      options_.shuffle = text && *text != "0";
    }
    return std::nullopt;
  }

  // Takes the seed from the command line or else from the environment. It leaves `shuffle` alone,
  // so a seed may be present while that is false.
  Stop check_shuffle_seed() {
    // This branch returns in every case, so an option on the command line keeps even a malformed
    // environment seed from being read.
    if (given(kShuffleSeed)) {
      if (Stop stop = refuse_unstable(kShuffleSeed, "option")) return stop;
      const ParsedNumber seed = parse_unsigned(value(kShuffleSeed));
      if (!seed.value) {
        return usage_error("argument for --shuffle-seed must be a number (error: " +
                           std::string(seed.reason) + ")");
      }
      options_.shuffle_seed = seed.value;
      return std::nullopt;
    }
    // A setting may be present for other runs, so without the switch it is passed over and not
    // reported.
    if (!options_.allow_unstable) return std::nullopt;
    const std::optional<std::string> text = setting(kShuffleSeedSetting);
    if (!text) return std::nullopt;
    const ParsedNumber seed = parse_unsigned(*text);
    if (!seed.value) {
      return setting_error(std::string(kShuffleSeedSetting.name) + " is `" + *text +
                           "`, should be a number.");
    }
    options_.shuffle_seed = seed.value;
    return std::nullopt;
  }

  // Copies the options that need no unlocking. The only thing that can fail here is the pair of
  // ignored options.
  Stop check_plain_options() {
    options_.exact = given(kExact);
    options_.list_mode = given(kList);
    options_.skip = given_.occurrences[kSkip];
    options_.run_benchmarks = given(kBench);
    // `--bench` alone turns the cases off; together with `--test` both kinds run, and with neither
    // only the cases do.
    options_.run_cases = !given(kBench) || given(kTest);
    if (given(kLogfile)) options_.logfile = value(kLogfile);
    if (given(kIncludeIgnored) && given(kIgnored)) {
      return usage_error("the options --include-ignored and --ignored are mutually exclusive");
    }
    if (given(kIncludeIgnored)) options_.ignored_mode = IgnoredMode::yes;
    if (given(kIgnored)) options_.ignored_mode = IgnoredMode::only;
    options_.filters = given_.free;
    options_.show_output = given(kShowOutput);
    return std::nullopt;
  }

  // Either spelling of the flag wins over the setting, which counts as on for any text but "0".
  // This check cannot fail.
  Stop check_capture() {
    if (given(kNoCapture) || given(kNoCaptureOld)) {
      options_.no_capture = true;
    } else {
      const std::optional<std::string> text = setting(kNoCaptureSetting);
      options_.no_capture = text && *text != "0";
    }
    return std::nullopt;
  }

  // Without the option `worker_threads` stays empty, which leaves the number to whoever reads the
  // options.
  Stop check_test_threads() {
    if (!given(kTestThreads)) return std::nullopt;
    const ParsedNumber count = parse_unsigned(value(kTestThreads));
    if (!count.value) {
      return usage_error("argument for --test-threads must be a number > 0 (error: " +
                         std::string(count.reason) + ")");
    }
    // `parse_unsigned` accepts zero, so the promise that a present count is at least 1 is kept
    // here.
    if (*count.value == 0) return usage_error("argument for --test-threads must not be 0");
    options_.worker_threads = static_cast<std::size_t>(*count.value);
    return std::nullopt;
  }

  // Names must match exactly, including case. Without the option the default `auto_detect` stays.
  Stop check_color() {
    if (!given(kColor)) return std::nullopt;
    const std::string& text = value(kColor);
    if (text == "auto") {
      options_.color = ColorChoice::auto_detect;
    } else if (text == "always") {
      options_.color = ColorChoice::always;
    } else if (text == "never") {
      options_.color = ColorChoice::never;
    } else {
      return usage_error("argument for --color must be auto, always, or never (was " + text + ")");
    }
    return std::nullopt;
  }

  // `--format` wins over `-q`: with `-q --format pretty` the result is pretty.
  Stop check_format() {
    if (!given(kFormat)) {
      options_.format = given(kQuiet) ? ReportFormat::terse : ReportFormat::pretty;
      return std::nullopt;
    }
    const std::string& text = value(kFormat);
    if (text == "pretty") {
      options_.format = ReportFormat::pretty;
    } else if (text == "terse") {
      options_.format = ReportFormat::terse;
    } else if (text == "json" || text == "junit") {
      // These names are known but locked, so they get their own message. An unknown name gets the
      // one below, with or without the switch.
      if (!options_.allow_unstable) {
        return usage_error("The \"" + text +
                           "\" format is only accepted on the nightly compiler with -Z "
                           "unstable-options");
      }
      options_.format = text == "json" ? ReportFormat::json : ReportFormat::junit;
    } else {
      return usage_error("argument for --format must be pretty, terse, json or junit (was " + text +
                         ")");
    }
    return std::nullopt;
  }

  // Both are held by reference and must outlive this object.
  const ParsedArguments& given_;
  const Settings& settings_;
  // Starts with the defaults and is filled check by check; `allow_unstable` in it also carries the
  // first check's result to later ones.
  RunOptions options_;
};

}  // namespace

// The table is a constant with static storage, so the span stays valid for the whole program.
std::span<const OptionSpec> run_option_table() {
  return kOptionTable;
}

// Works in three stages: syntax, then help, then the checks on values and settings. An error in
// the syntax therefore beats help, and help beats everything the checks would find.
ParseOutcome parse_run_options(const std::vector<std::string>& arguments,
                               const Settings& settings) {
  std::span<const std::string> rest(arguments);
  // Taking a subspan from 1 of an empty span is undefined, so a call without even a program path
  // skips this step.
  if (!rest.empty()) rest = rest.subspan(1);  // the program path
  std::variant<ParsedArguments, ArgumentError> split = parse_arguments(rest, kOptionTable);
  if (const auto* error = std::get_if<ArgumentError>(&split)) return UsageError{error->message};
  // When help was given, there was an argument after the program path, so `front()` below has an
  // element to return.
  const ParsedArguments& given = std::get<ParsedArguments>(split);
  // Help wins over every other option's error, once the syntax held.
  if (given.given(kHelp)) return HelpRequested{arguments.front()};
  return OptionChecks(given, settings).run();
}

}  // namespace runner
