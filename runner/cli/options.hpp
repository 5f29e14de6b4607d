#pragma once
/// The runner's options: what the command line and the environment settings
/// ask of a run.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/arguments.hpp"
#include "runner/report/report_config.hpp"
#include "runner/report/time_limits.hpp"
#include "runner/settings.hpp"

namespace runner {

enum class IgnoredMode { no, yes, only };
enum class ColorChoice { auto_detect, always, never };

/// One of `total` parts of the selected cases: the cases at positions
/// `index`, `index + total`, ... of the selection.
struct ShardPart {
  std::size_t index = 0;  // below `total`
  std::size_t total = 1;  // at least 1

  bool operator==(const ShardPart&) const = default;
};

/// The parsed command line.
struct RunOptions {
  std::vector<std::string> filters;  // free arguments; empty selects all
  bool exact = false;                // filters and skips must equal the name
  std::vector<std::string> skip;     // drop cases matching any of these
  IgnoredMode ignored_mode = IgnoredMode::no;
  bool exclude_expected_failure = false;
  bool list_mode = false;  // list instead of running
  bool run_cases = true;   // false: benchmarks alone were asked for
  bool run_benchmarks = false;
  std::optional<std::string> logfile;  // result log path
  bool no_capture = false;             // case output goes straight to the streams
  ColorChoice color = ColorChoice::auto_detect;
  ReportFormat format = ReportFormat::pretty;
  std::optional<std::size_t> worker_threads;  // at least 1 when present
  bool shuffle = false;                       // seed from the clock
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<TimeLimits> time_limits;  // measure each case
  bool show_output = false;               // also show passed cases' output
  bool fail_fast = false;                 // stop after the first failure
  bool allow_unstable = false;            // -Z unstable-options was accepted
  bool force_in_process = false;          // accepted, changes nothing
  // Set from a test driver's environment (runner/cli/test_protocol.hpp), never
  // from the command line.
  std::optional<std::string> test_filter;  // a case must match it as well
  std::optional<ShardPart> shard;          // run only this part

  bool operator==(const RunOptions&) const = default;
};

/// `-h` or `--help`: the caller prints `help_text(program)`.
struct HelpRequested {
  std::string program = "...";  // the program path, "..." when there was none
};
struct UsageError {
  std::string message;
};
/// A setting from the environment that stops the run with its own message.
struct SettingError {
  std::string message;
};

using ParseOutcome = std::variant<RunOptions, HelpRequested, UsageError, SettingError>;

/// Every option of the command line, in the order they are checked and
/// shown in the help.
std::span<const OptionSpec> run_option_table();

/// Parses the arguments, program path first, reading the environment
/// settings from `settings`. Prints nothing: the caller reports errors,
/// and prints the `--logfile` warning when `logfile` is set.
ParseOutcome parse_run_options(const std::vector<std::string>& arguments, const Settings& settings);

}  // namespace runner
