/*
 * Runs the tool in the sandbox's project directory through run_live, checks the exit code, and
 * only then parses standard output, so a failed run is reported as a bad exit rather than as bad
 * JSON.
 */
#include "tests/golden_live/pick_spec_run.hpp"

#include <cstdint>
#include <vector>

#include "tests/golden_live/live_run.hpp"
#include "tests/golden_live/pick_spec_fixtures.hpp"
#include "tests/golden_live/stream_checks.hpp"
#include "text/utf8.hpp"

namespace golden_live {

json::Value run_pick_spec(const SandboxHome& home, const PickSpecRun& run,
                          runner::SourceLocation where) {
  const RunResult result = run_live(home,
                                    {.args = {run.arguments.begin(), run.arguments.end()},
                                     .start_failure = run.start_failure,
                                     .working_dir = project_dir(home.path())},
                                    where);
  // A run ended by a signal gives -1 here, so it fails the zero check like a nonzero exit.
  const std::int32_t code = exit_code(result);
  if (run.exit_report_shows_stderr) {
    runner::check_eq(
        code, 0,
        fill_template("pick-spec should exit 0; stderr={}", text::utf8_lossy(result.stderr_bytes)),
        where);
  } else {
    runner::check_eq(code, 0, where);
  }
  return parse_stdout_json(result.stdout_bytes, run.json, where);
}

}  // namespace golden_live
