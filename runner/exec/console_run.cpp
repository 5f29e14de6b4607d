/*
 * Turns parsed options into one finished run: the settings are resolved first, then the formatter,
 * the side reports, the log and the capture are set up, and only then does `run_cases` start. A
 * bad setting or an unusable file therefore throws before any case has run. The console formatter
 * and the side reports sit behind one tee, held on the stack of `run_console` because the loop
 * works through pointers to them. Case threads can outlast the run, so both ways out may tell the
 * capture to stay installed.
 */
#include "runner/exec/console_run.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "runner/cli/case_deadlines.hpp"
#include "runner/cli/parallelism.hpp"
#include "runner/cli/retries.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/run_loop.hpp"
#include "runner/os/file_error.hpp"
#include "runner/os/output_files.hpp"
#include "runner/os/standard_streams.hpp"
#include "runner/report/console.hpp"
#include "runner/report/file_output.hpp"
#include "runner/report/github_annotations.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/report_tee.hpp"
#include "runner/report/result_log.hpp"
#include "runner/report/step_summary.hpp"
#include "runner/report/terminal.hpp"

namespace runner {
namespace {

// A count from the command line returns before the setting is read, so a malformed setting cannot
// stop such a run: with `worker_threads` 1 and RUNNER_THREADS "0", the answer is 1. Otherwise the
// variant's error becomes a `RunStop` with its own message.
std::size_t worker_count(const RunOptions& options) {
  if (options.worker_threads) return *options.worker_threads;
  auto count = default_worker_count(process_settings());
  if (auto* error = std::get_if<WorkerCountError>(&count)) throw RunStop(error->message);
  return std::get<std::size_t>(count);
}

CaseDeadlines case_deadlines() {
  auto deadlines = read_case_deadlines(process_settings());
  // Testing for the error first is what makes the `std::get` below sure to find deadlines.
  if (auto* error = std::get_if<SettingError>(&deadlines)) throw RunStop(error->message);
  return std::get<CaseDeadlines>(deadlines);
}

RetryPolicy retry_policy() {
  auto policy = read_retry_policy(process_settings());
  if (auto* error = std::get_if<SettingError>(&policy)) throw RunStop(error->message);
  return std::get<RetryPolicy>(policy);
}

// The width benchmark names are padded to.
std::size_t name_width(std::span<const CaseDescriptor> registry) {
  // Stays 0 when the registry holds no benchmark. The whole registry is measured, before any
  // filter: a plain case "a" and a benchmark "a_long_benchmark" give 16.
  std::size_t width = 0;
  for (const CaseDescriptor& descriptor : registry) {
    if (descriptor.is_benchmark()) width = std::max(width, descriptor.name.size());
  }
  return width;
}

// The reports written beside the console's for the programs around the run.
// Each is set up before any case runs, so that a file that cannot be written
// stops the run before it starts.
class SideReports {
 public:
  SideReports(const RunReports& reports, const ReportConfig& config) {
    if (reports.junit_file) {
      junit_output_.emplace(*reports.junit_file, kXmlOutputFileSetting.name);
      // A copy, so the console keeps its own format and colour while the file is JUnit without
      // colour; everything else, such as `junit_detail`, carries over.
      ReportConfig junit_config = config;
      junit_config.format = ReportFormat::junit;
      junit_config.use_color = false;
      junit_.emplace(*junit_output_, junit_config);
    }
    if (reports.ci.github_annotations) {
      standard_error_.emplace(real_stderr());
      annotations_.emplace(*standard_error_, reports.ci.github_workspace);
    }
    // A summary path alone does nothing: annotations must be asked for as well.
    if (reports.ci.github_annotations && reports.ci.step_summary_file) {
      const std::string& path = *reports.ci.step_summary_file;
      if (const std::error_code error = touch_file(path)) {
        throw FileError(error, "create", kStepSummarySetting.name, path);
      }
      summary_.emplace(path, reports.program);
    }
  }

  // The pointers lead into this object's optionals, so they hold only while it lives and stays in
  // place. The list is empty when no side report was asked for.
  std::vector<ReportFormatter*> formatters() {
    std::vector<ReportFormatter*> made;
    if (junit_) made.push_back(&*junit_);
    if (annotations_) made.push_back(&*annotations_);
    if (summary_) made.push_back(&*summary_);
    return made;
  }

 private:
  // Each output is declared before the report built on it, so that destruction, which runs in
  // reverse, takes the report first.
  std::optional<FileOutput> junit_output_;
  std::optional<JunitReport> junit_;
  std::optional<ConsoleOutput> standard_error_;
  std::optional<GithubAnnotations> annotations_;
  std::optional<StepSummary> summary_;
};

}  // namespace

bool use_color(const RunOptions& options) {
  switch (options.color) {
    case ColorChoice::always:
      return true;
    case ColorChoice::never:
      return false;
    case ColorChoice::auto_detect:
      break;
  }
  // Reached only for `auto_detect`. With `no_capture` set the answer is false without asking about
  // the terminal.
  return !options.no_capture && standard_output_is_terminal();
}

ReportConfig report_config(const RunOptions& options, std::span<const CaseDescriptor> registry,
                           bool use_color, std::size_t parallel_cases) {
  // `junit_detail` is not filled in here; `run_console` adds it afterwards.
  return {.format = options.format,
          .use_color = use_color,
          .several_workers = parallel_cases > 1,
          .name_width = name_width(registry),
          .show_output = options.show_output,
          .time_limits = options.time_limits};
}

RunStatus run_console(const RunOptions& options, std::span<const CaseDescriptor> registry,
                      ReportOutput& output, const RunReports& reports) {
  CaseRunSettings settings;
  settings.worker_count = worker_count(options);
  settings.stack_size = case_stack_size(process_settings());
  settings.capture = !options.no_capture;
  const RetryPolicy retry = retry_policy();
  settings.retries = retry.retries;
  settings.flaky_fails = retry.flaky_fails;
  // A failed attempt's message is what its JUnit element shows.
  settings.keep_failure_messages = reports.ci.keep_failure_messages() || retry.retries != 0;
  settings.deadlines = case_deadlines();
  ReportConfig config = report_config(options, registry, use_color(options), settings.worker_count);
  // Must precede `SideReports`, which copies `config` for the JUnit file.
  config.junit_detail = reports.ci.junit_detail;
  const auto console = make_formatter(config, output);
  SideReports side(reports, config);
  ReportTee formatters(*console, side.formatters());
  ReportFormatter* formatter = &formatters;
  std::optional<ResultLog> log;
  // Opened outside the `try`, while no capture exists yet, so a failure here has none to keep.
  if (options.logfile) log.emplace(*options.logfile);
  std::optional<CaptureInstallation> capture;
  if (settings.capture) capture.emplace();
  try {
    const CaseRunResult result =
        run_cases(options, registry, *formatter, log ? &*log : nullptr, settings);
    // A case thread left behind may still print through the capture, so it must not be removed
    // when this scope ends.
    if (result.threads_left_running && capture) capture->keep_installed();
    // Filled by position: the order must match the fields of `RunStatus`, where swapped bools
    // would still compile.
    return {result.succeeded,     result.threads_left_running, result.interrupted,
            result.still_running, result.every_case_ran,       result.failed_cases};
  } catch (...) {
    // Case threads may still be printing; the process is about to end.
    if (capture) capture->keep_installed();
    // The capture has to be told before this line, because unwinding destroys it.
    throw;
  }
}

}  // namespace runner
