#include "runner/runner_main.hpp"

#include <cstdio>
#include <cstdlib>  // std::exit, std::_Exit
#include <optional>
#include <system_error>
#include <utility>  // std::exchange
#include <variant>

#include "runner/check.hpp"  // debug_description
#include "runner/cli/ci_reports.hpp"
#include "runner/cli/help.hpp"
#include "runner/cli/options.hpp"
#include "runner/cli/selection.hpp"
#include "runner/cli/test_protocol.hpp"
#include "runner/exec/console_run.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/exec/interruption.hpp"
#include "runner/exec/run_loop.hpp"
#include "runner/os/file_error.hpp"
#include "runner/os/standard_streams.hpp"
#include "runner/report/report.hpp"
#include "runner/report/result_log.hpp"
#include "runner/report/terminal.hpp"

namespace runner {
namespace {

constexpr int kFailureStatus = 101;

std::vector<void (*)()>& end_hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

// Set once the run ended, before the end hooks run.
std::optional<FinishedRun>& finished() {
  static std::optional<FinishedRun> run;
  return run;
}

// Runs each hook once, whichever way out is taken first.
void run_end_hooks() {
  const std::vector<void (*)()> hooks = std::exchange(end_hooks(), {});
  for (void (*hook)() : hooks) hook();
}

// Ends the process with the failure status. Case threads that fail fast left
// running may still print, so then nothing is torn down behind them.
[[noreturn]] void exit_failed(bool threads_left_running) {
  std::fflush(real_stdout());
  std::fflush(real_stderr());
  run_end_hooks();
  if (threads_left_running) std::_Exit(kFailureStatus);
  std::exit(kFailureStatus);
}

[[noreturn]] void stop_with(const std::string& message, bool threads_may_run) {
  const std::string line = message + "\n";
  std::fwrite(line.data(), 1, line.size(), real_stderr());
  exit_failed(threads_may_run);
}

[[noreturn]] void stop_with_io_error(const std::system_error& error, bool threads_may_run) {
  stop_with("error: io error when listing tests: " + debug_description(error.code()),
            threads_may_run);
}

// A file of the driver's protocol: the message names the variable and path.
[[noreturn]] void stop_with_file_error(const FileError& error, bool threads_may_run) {
  stop_with("error: " + std::string(error.what()), threads_may_run);
}

// Which cases the interruption cut short: a driver's time-out says only
// that the run ended, not which case hung.
void name_cases_still_running(int interruption, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string text = std::string(interruption_name(interruption)) + " interrupted the run while " +
                     (names.size() == 1 ? "this case was" : "these cases were") + " running:\n";
  for (const std::string& name : names) text += "    " + name + "\n";
  std::fwrite(text.data(), 1, text.size(), real_stderr());
}

void list(const RunOptions& options, std::span<const CaseDescriptor> registry) {
  try {
    ConsoleOutput output(real_stdout());  // a listing is never coloured
    const auto formatter = make_formatter({.format = options.format}, output);
    std::optional<ResultLog> log;
    if (options.logfile) log.emplace(*options.logfile);
    list_cases(options, registry, *formatter, log ? &*log : nullptr);
  } catch (const std::system_error& error) {
    stop_with_io_error(error, false);
  }
}

// What the command line, the test driver and the CI system ask of the run.
struct ParsedRun {
  RunOptions options;
  TestProtocol protocol;
  CiReports ci;
  std::string program;  // the program path as given
};

// The file name of the program's path without a Windows program's ".exe",
// as a report names the program.
std::string program_name(std::string_view path) {
  std::string_view name = path.substr(path.find_last_of("/\\") + 1);
  if (name.ends_with(".exe")) name.remove_suffix(4);
  return std::string(name);
}

// The run the command line and the driver's settings ask for, or nothing
// when the help was asked for (and printed). Stops the process with the
// failure status on a usage or setting error.
std::optional<ParsedRun> parse(const std::vector<std::string>& arguments,
                               std::span<const CaseDescriptor> registry) {
  ParseOutcome parsed = parse_run_options(arguments, process_settings());
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    stop_with("error: " + usage->message, false);
  }
  if (const auto* setting = std::get_if<SettingError>(&parsed)) stop_with(setting->message, false);
  if (std::holds_alternative<HelpRequested>(parsed)) {
    const std::string help = help_text(arguments.empty() ? "..." : arguments.front());
    std::fwrite(help.data(), 1, help.size(), real_stdout());
    std::fflush(real_stdout());
    return std::nullopt;
  }
  if (const std::optional<std::string> duplicates = refuse_duplicate_names(registry)) {
    stop_with(*duplicates, false);
  }
  // A report pipe closed by its reader is a write error like any other:
  // the run then ends its cases cleanly and stops with the I/O error.
  treat_closed_pipes_as_write_errors();
  auto read = read_test_protocol(process_settings());
  if (const auto* setting = std::get_if<SettingError>(&read)) stop_with(setting->message, false);
  TestProtocol& protocol = std::get<TestProtocol>(read);
  auto ci = read_ci_reports(process_settings());
  if (const auto* setting = std::get_if<SettingError>(&ci)) stop_with(setting->message, false);
  RunOptions options = with_protocol_selection(std::get<RunOptions>(std::move(parsed)), protocol);
  if (const auto refused = refuse_filter_naming_no_case(options, registry)) {
    stop_with(refused->message, false);
  }
  if (options.logfile) {
    // Written only once every option passed its checks, and without a line end.
    std::fputs("warning: `--logfile` is deprecated", real_stdout());
    std::fflush(real_stdout());
  }
  return ParsedRun{std::move(options), std::move(protocol), std::get<CiReports>(ci),
                   arguments.empty() ? std::string() : arguments.front()};
}

// One run of the selected cases: the driver's protocol files around the
// console run, with the fatal hook and the interruption handlers in place.
// Stops the process on a stop or an I/O error, and ends it the way an
// interruption asked when one interrupted the run.
RunStatus run_session(const ParsedRun& run, std::span<const CaseDescriptor> registry) {
  const RunOptions& options = run.options;
  ProtocolFiles protocol_files(run.protocol);
  try {
    protocol_files.begin();
  } catch (const FileError& error) {
    stop_with_file_error(error, false);
  }
  std::optional<FatalHook> hook;
  if (!options.no_capture) hook.emplace();
  RunStatus status;
  // Every way out from here but a crash or an interruption is a normal end
  // for the driver.
  const auto end_normally = [&](bool threads_may_run) {
    try {
      protocol_files.end_normally();
    } catch (const FileError& error) {
      stop_with_file_error(error, threads_may_run);
    }
  };
  std::optional<InterruptionHandlers> handlers(std::in_place);
  try {
    status =
        run_console(options, registry, *open_console_output(use_color(options), process_settings()),
                    {.junit_file = run.protocol.xml_output_file,
                     .ci = run.ci,
                     .program = program_name(run.program)});
  } catch (const RunStop& stop) {
    end_normally(true);
    stop_with(stop.what(), true);
  } catch (const FileError& error) {
    end_normally(true);
    stop_with_file_error(error, true);
  } catch (const std::system_error& error) {
    end_normally(true);
    stop_with_io_error(error, true);
  }
  finished() = FinishedRun{status.every_case_ran, status.failed_cases};
  if (status.interrupted) {
    // What the report wrote so far reaches its reader; then the process
    // ends the way the interruption asked.
    std::fflush(real_stdout());
    const int interruption = InterruptionHandlers::received();
    if (interruption != 0) name_cases_still_running(interruption, status.still_running);
    std::fflush(real_stderr());
    run_end_hooks();
    if (interruption != 0) end_as_interrupted(interruption);
    exit_failed(true);
  }
  handlers.reset();
  hook.reset();
  end_normally(status.threads_left_running);
  return status;
}

// Returns when the run succeeded; otherwise ends the process with the
// failure status.
void exit_as(const RunStatus& status) {
  if (!status.succeeded) exit_failed(status.threads_left_running);
}

}  // namespace

void runner_main(const std::vector<std::string>& arguments,
                 std::span<const CaseDescriptor> registry) {
  write_standard_streams_as_bytes();
  const std::optional<ParsedRun> run = parse(arguments, registry);
  if (run && run->options.list_mode) {
    list(run->options, registry);
  } else if (run) {
    exit_as(run_session(*run, registry));
  }
  run_end_hooks();
}

void at_runner_end(void (*hook)()) {
  end_hooks().push_back(hook);
}

const FinishedRun* finished_run() {
  return finished() ? &*finished() : nullptr;
}

}  // namespace runner
