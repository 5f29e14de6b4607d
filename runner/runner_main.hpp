#pragma once
/// The runner's entry, where every case's path begins: parse the command
/// line, set up the report and the capture, hand the cases to the run loop
/// (exec/run_loop.hpp), and end the process with the run's status.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/report.hpp"

namespace runner {

/// The runner's whole job. Returns only when the process should exit with
/// status 0; otherwise ends the process with status 101 itself, or, when
/// SIGINT, SIGTERM or SIGHUP interrupted the run (runner/exec/interruption.hpp),
/// by that signal once the running cases have ended.
void runner_main(const std::vector<std::string>& arguments,
                 std::span<const CaseDescriptor> registry);

/// How a console run ended.
struct RunStatus {
  bool succeeded = false;             // no case failed
  bool threads_left_running = false;  // fail fast left case threads running
  bool interrupted = false;           // a signal or a cancellation ended the run early
};

/// What the report of a run of `registry` with `options` is told: the
/// options' format, output and time limits, whether it colours, and whether
/// results arrive out of start order (`parallel_cases` above one).
ReportConfig report_config(const RunOptions& options, std::span<const CaseDescriptor> registry,
                           bool use_color, std::size_t parallel_cases);

/// The console run of `registry` with `options`, its report written to
/// `output`: worker count, colour, formatter, result log, capture, cases.
/// With `junit_file`, the JUnit document of the run is also written there,
/// whatever the console's format. Throws `RunStop`
/// (runner/exec/run_loop.hpp) for the stops with a message of their own, and
/// `std::system_error` for I/O errors of the report, the log or the file.
RunStatus run_console(const RunOptions& options, std::span<const CaseDescriptor> registry,
                      ReportOutput& output,
                      const std::optional<std::string>& junit_file = std::nullopt);

}  // namespace runner
