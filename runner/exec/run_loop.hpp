#pragma once
/// Running the selected cases, second on a case's path after the runner's
/// entry: selection, order, one case thread per running case
/// (case_thread.hpp), the completed cases coming back on the result channel
/// (result_channel.hpp), the tally (report/run_tally.hpp), and the run events
/// the report reacts to (report/report.hpp).

#include <chrono>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/cancellation.hpp"
#include "runner/case.hpp"
#include "runner/cli/case_deadlines.hpp"
#include "runner/cli/options.hpp"
#include "runner/exec/case_thread.hpp"
#include "runner/report/report.hpp"
#include "runner/report/result_log.hpp"
#include "runner/report/slow_case_warnings.hpp"

namespace runner {

/// Stops the run with a message of its own on standard error, status 101.
class RunStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CaseRunSettings {
  std::size_t worker_count = 1;              // cases that may run at once
  std::size_t stack_size = 2 * 1024 * 1024;  // of each case thread
  bool capture = true;                       // case threads print into their own buffers
  bool keep_failure_messages = false;        // failed results carry their message
  ThreadCreate create_thread = create_os_thread;
  // How long a case runs before it is announced (several workers only).
  std::chrono::steady_clock::duration warn_after = SlowCaseWarnings::kWarnAfter;
  // Interrupts the run when cancelled: no further case starts, and the
  // running ones get `interrupted_case_wait` to end.
  Cancellation* cancellation = &run_cancellation();
  std::chrono::steady_clock::duration interrupted_case_wait = std::chrono::seconds(10);
  // When a running case is hung. A hung case is reported failed at once with
  // its thread's stack and its own cancellation (runner/cancellation.hpp)
  // is requested; its slot goes to the next case and its late result is
  // ignored. At the run's deadline no further case starts.
  CaseDeadlines deadlines;
  // How long a finished run waits for hung cases that were cancelled to
  // release what they hold, before the process ends without them.
  std::chrono::steady_clock::duration hung_case_grace = std::chrono::milliseconds(500);
  // How often a failed case runs again (RUNNER_RETRIES), and whether a case
  // that passes only on a later attempt fails the run (RUNNER_FLAKY_FAILS).
  std::size_t retries = 0;
  bool flaky_fails = false;
};

/// How the running of cases ended.
struct CaseRunResult {
  bool succeeded = false;  // the formatter's answer at run finish
  bool threads_left_running =
      false;                 // fail fast, a hung case or an interruption left cases running
  bool interrupted = false;  // the run was interrupted; no run finish was reported
  // When interrupted: the names of the cases started and not reported.
  std::vector<std::string> still_running;
  // Every registered case was selected, run and reported (runner_main.hpp,
  // `FinishedRun`).
  bool every_case_ran = false;
  std::vector<std::string> failed_cases;  // in the order they were reported
};

/// Selects, orders and runs the cases of `registry` as `options` ask, drives
/// `formatter` with the run events and writes the result log. Throws
/// `RunStop` (a thread refused, the clock before 1970) and
/// `std::system_error` (writing the report or the log; the running cases are
/// then cancelled and given time to end first). When `settings.cancellation`
/// is cancelled the run is interrupted: see `CaseRunSettings`.
CaseRunResult run_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                        ReportFormatter& formatter, ResultLog* log,
                        const CaseRunSettings& settings);

}  // namespace runner
