/*
 * Starts the tool in a sandbox home and compares what it did with stored golden files. run_live
 * turns an invocation into a RunResult, which the two check functions then take along with a key
 * naming the golden file. Both first ask for update mode, where the golden file is updated and
 * nothing is compared. Otherwise a difference goes to the review step before the runner's check,
 * because that check ends the case when it fails.
 */
#include "tests/golden_live/live_run.hpp"

#include <iostream>
#include <string>
#include <variant>

#include "child_process/child.hpp"              // timed_out_error
#include "tests/golden_live/fixture_files.hpp"  // path_exists
#include "tests/golden_live/golden_review.hpp"
#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/golden_update.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/tool_command.hpp"
#include "tests/golden_live/tool_time_limit.hpp"
#include "tests/golden_live/unified_diff.hpp"

namespace golden_live {

RunResult run_live(const SandboxHome& home, const LiveInvocation& invocation,
                   runner::SourceLocation where) {
  // Relocated and the stand-in is nowhere: say where it was looked for.
  if (const Location tool = locate_tool(); tool.not_found) runner::fail(*tool.not_found, where);
  ToolCommand command = live_command(home.path());
  if (invocation.working_dir) command.current_dir(*invocation.working_dir);
  for (std::string_view argument : invocation.args) command.arg(argument);
  // A bad setting stopped the suite before any case ran.
  const auto time_limit = std::get<std::optional<ToolTimeLimit>>(tool_time_limit());
  RunLimits limits;
  if (time_limit) limits.time_limit = time_limit->limit;
  std::error_code error;
  RunResult result = run_captured(command, limits, error);
  if (error) {
    // A timeout is recognised only when a limit was configured, which also makes it valid to
    // dereference time_limit for the description. Other errors get the runner's plain text.
    const bool timed_out = time_limit && error == child_process::timed_out_error();
    runner::fail_with_error(
        invocation.start_failure,
        timed_out ? timed_out_description(*time_limit) : runner::debug_description(error), where);
  }
  return result;
}

void check_golden_exit_code(const RunResult& result, std::string_view key,
                            runner::SourceLocation where) {
  const std::int32_t found = exit_code(result);
  if (golden_update_requested()) {
    // The run is vetted before the update, while the old golden value is still on disk.
    refuse_to_bless_a_broken_run(result, where);
    return update_golden_exit_code(key, found, where);
  }
  const std::string name = std::string(key) + ".exitcode";
  // Read once: compared for the review, then checked.
  const ExitCodeFile golden = read_exit_code_bytes(golden_file(name, where));
  // -1 stands for a run without an exit code of its own, never a golden one.
  if (found != -1 && stored_exit_code(golden) != found) {
    // The review gets the text form of the code, so an exit code of 3 is passed as "3" and a
    // newline.
    review_golden_difference(
        result, name, std::to_string(found) + "\n",
        path_exists(golden.path) ? GoldenMismatch::differs : GoldenMismatch::missing);
  }
  // A run with -1 skips the review above but still has to pass this check.
  runner::check_eq(found, exit_code_in(golden, where), "exit code mismatch for " + std::string(key),
                   where);
}

void check_golden_stdout(const RunResult& result, std::string_view key,
                         runner::SourceLocation where) {
  if (golden_update_requested()) {
    refuse_to_bless_a_broken_run(result, where);
    return update_golden_stdout(key, result.stdout_bytes, where);
  }
  const std::string name = std::string(key) + ".stdout";
  // Looked at before golden_stdout reads the file, so the output is offered for review even with
  // nothing to compare it to.
  if (!path_exists(golden_file(name, where))) {
    review_golden_difference(result, name, result.stdout_bytes, GoldenMismatch::missing);
  }
  const std::string golden = golden_stdout(key, where);
  if (result.stdout_bytes != golden) {
    // Into the case's captured output, so the report shows it just above the
    // failure, whose byte lists nobody can read.
    std::cout << unified_diff(golden, result.stdout_bytes,
                              std::string(kGoldenDirUnderRoot) + "/" + name,
                              "standard output of the tool")
              << std::flush;
    // A golden "a\r\n" against an output of "a\n" is crlf_only. The reverse, a golden "a\n"
    // against "a\r\n", counts as differs, since only the golden side is stripped.
    review_golden_difference(result, name, result.stdout_bytes,
                             without_cr_before_lf(golden) == result.stdout_bytes
                                 ? GoldenMismatch::crlf_only
                                 : GoldenMismatch::differs);
  }
  runner::check_eq(runner::Bytes{result.stdout_bytes}, runner::Bytes{golden}, where);
}

}  // namespace golden_live
