#pragma once
/// The console run: the report, the result log, the capture and the cases of
/// one run of the registry, from checked options to how the run ended. The
/// entry (runner/runner_main.hpp) calls it once the command line is parsed.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/ci_reports.hpp"
#include "runner/cli/options.hpp"
#include "runner/report/report.hpp"

namespace runner {

/// How a console run ended.
struct RunStatus {
  bool succeeded = false;                  // no case failed
  bool threads_left_running = false;       // fail fast left case threads running
  bool interrupted = false;                // a signal or a cancellation ended the run early
  std::vector<std::string> still_running;  // when interrupted: the cases it cut short
  bool every_case_ran = false;             // as runner_main.hpp's `FinishedRun` says
  std::vector<std::string> failed_cases;
};

/// Whether the console report colours: as `--color` asks, or, left to
/// itself, when the output is not captured and standard output is a terminal.
bool use_color(const RunOptions& options);

/// What the report of a run of `registry` with `options` is told: the
/// options' format, output and time limits, whether it colours, and whether
/// results arrive out of start order (`parallel_cases` above one).
ReportConfig report_config(const RunOptions& options, std::span<const CaseDescriptor> registry,
                           bool use_color, std::size_t parallel_cases);

/// What a run writes beyond its console report, for the programs around it.
struct RunReports {
  std::optional<std::string> junit_file = {};  // a test driver's XML_OUTPUT_FILE
  CiReports ci = {};                           // what a CI system asks of the reports
  std::string program = {};                    // the program's name, in the job summary
};

/// The console run of `registry` with `options`, its report written to
/// `output`: worker count, colour, formatter, result log, capture, cases.
/// With `reports.junit_file`, the JUnit document of the run is also written
/// there, whatever the console's format, and put in place whole when the run
/// finishes or is interrupted (runner/report/file_output.hpp); after an
/// error, no document is left there. `reports.ci` adds to the JUnit
/// document, wherever it goes, and asks for GitHub's annotations on
/// standard error and its job summary. Throws `RunStop`
/// (runner/exec/run_loop.hpp) for the stops with a message of their own,
/// `FileError` (runner/os/file_error.hpp) for the files, and
/// `std::system_error` for I/O errors of the report or the log.
RunStatus run_console(const RunOptions& options, std::span<const CaseDescriptor> registry,
                      ReportOutput& output, const RunReports& reports = {});

}  // namespace runner
