#pragma once
/// The runner's entry, where every case's path begins: parse the command
/// line, set up the report and the capture, hand the cases to the run loop
/// (exec/run_loop.hpp), and end the process with the run's status.

#include <span>
#include <string>
#include <vector>

#include "runner/case.hpp"

namespace runner {

/// The runner's whole job. Returns only when the process should exit with
/// status 0; otherwise ends the process with status 101 itself, or, when
/// SIGINT, SIGTERM or SIGHUP (on Windows Ctrl-C, Ctrl-Break or the console
/// closing) interrupted the run (runner/exec/interruption.hpp), the way that
/// interruption would have once the running cases have ended.
void runner_main(const std::vector<std::string>& arguments,
                 std::span<const CaseDescriptor> registry);

/// Lets a case's thread serve later cases. By default each case runs on a
/// new thread, joined before the next case starts on it. After this call,
/// on POSIX, a run starts a thread per worker instead (a thread start costs
/// more than the runner's own work for a trivial case), and what a case
/// leaves in its thread, such as `thread_local` data, a locale set with
/// `uselocale` or the signal mask, is still there for the next case on
/// that thread. Call it before `runner_main`, and only where no case needs
/// a fresh thread. Windows keeps a new thread per case.
void reuse_case_threads();

/// Registers `hook` to run once, on the runner's thread, when `runner_main`
/// is done, whichever way it ends: returning, exiting with status 101
/// (failed cases, a stop, an I/O error; also with case threads left
/// running), or ending the process the way the interruption of the run asked.
/// It runs after the report was flushed. For what must not outlive the run,
/// such as processes the cases left behind. Register before `runner_main`.
void at_runner_end(void (*hook)());

/// How the run of `runner_main` ended, for a hook registered with
/// `at_runner_end`.
struct FinishedRun {
  /// Every registered case was selected, started and reported with a
  /// verdict of its own: no filter, skip, shard or test driver's filter left
  /// one out, none was ignored, and neither fail fast nor an interruption cut
  /// the run short.
  bool every_case_ran = false;
  /// The names of the cases that failed, in the order they were reported.
  std::vector<std::string> failed_cases;
};

/// The run that ended; null when `runner_main` ran none (a listing, the
/// help, a usage error, a stop before any case) or it has not ended yet.
const FinishedRun* finished_run();

}  // namespace runner
