// golden_live: checks the `live` command family of lark by running the tool
// in a throw-away home and comparing what it does with fixed expectations.
// Each case below is the recipe of one run; the frame they share (sandbox,
// command, run, golden store) lives in golden_live/.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "child_process/orphans.hpp"
#include "json/json_reader.hpp"
#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/golden_review.hpp"
#include "tests/golden_live/golden_update.hpp"
#include "tests/golden_live/json_checks.hpp"
#include "tests/golden_live/live_run.hpp"
#include "tests/golden_live/pick_spec_fixtures.hpp"
#include "tests/golden_live/pick_spec_run.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/stream_checks.hpp"
#include "tests/golden_live/tool_time_limit.hpp"
#include "tests/golden_live/unread_golden_files.hpp"
#include "text/utf8.hpp"

using golden_live::check_contains;
using golden_live::check_golden_exit_code;
using golden_live::check_golden_stdout;
using golden_live::run_live;
using golden_live::sandbox_home;
using golden_live::SandboxHome;
using runner::check;
using runner::check_eq;
using text::utf8_lossy;

// suite_tests compiles this file too, for its registry, and brings its own
// entry.
#ifndef GOLDEN_LIVE_WITHOUT_ENTRY
int main(int argc, char** argv) {
  const auto time_limit = golden_live::tool_time_limit();
  if (const auto* bad = std::get_if<golden_live::ToolTimeLimitError>(&time_limit)) {
    std::fprintf(stderr, "%s\n", bad->message.c_str());
    return 101;
  }
  golden_live::prepare_golden_update();
  golden_live::prepare_pending_dir();
  golden_live::name_unread_golden_files_at_end();
  // A daemon the tool double-forks into a session of its own escapes its
  // process group; adopted, it is ended when the runner is done. Where the
  // system adopts nothing, it outlives the run.
  if (const std::error_code refused = child_process::become_subreaper(); !refused) {
    runner::at_runner_end(&child_process::end_every_child);
  }
  // The cases keep nothing in their threads: each is its own sandbox and
  // child process. A thread per worker then saves a thread start per case.
  runner::reuse_case_threads();
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}
#endif

namespace {

// Where the tool keeps the saved context of agent "testid", under the home.
constexpr const char* kTestidContextDir = ".qzt/psyches/tracked/agents/testid";
constexpr const char* kTestidContextFile = ".qzt/psyches/tracked/agents/testid/live_context.md";

}  // namespace

// Listing and usage errors: a sandbox holding nothing but the settings file.

RUNNER_CASE(golden_list_empty) {
  const SandboxHome home = sandbox_home();
  const auto run =
      run_live(home, {.args = {"list"}, .start_failure = "failed to run live.sh list"});
  check_golden_exit_code(run, "list_empty");
  check_golden_stdout(run, "list_empty");
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, "No online live agents. Pass --all to include offline.",
                 "list_empty stderr should contain the D-10 hint, got: {}");
}

RUNNER_CASE(golden_list_psyches_empty) {
  const SandboxHome home = sandbox_home();
  const auto run = run_live(
      home, {.args = {"list-psyches"}, .start_failure = "failed to run live.sh list-psyches"});
  check_golden_exit_code(run, "list_psyches_empty");
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, "No psyche agents.",
                 "list_psyches_empty stderr should contain 'No psyche agents.', got: {}");
}

RUNNER_CASE(golden_unknown_cmd) {
  const SandboxHome home = sandbox_home();
  const auto run =
      run_live(home, {.args = {"foobar"}, .start_failure = "failed to run lark live foobar"});
  check_eq(golden_live::exit_code(run), 2, "unknown subcommand should exit 2 (parser error)");
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, "foobar", "unknown_cmd stderr should mention 'foobar', got: {}");
  golden_live::check_contains_any(errors, {"unrecognized subcommand", "Usage"},
                                  "unknown_cmd stderr should contain usage info, got: {}");
}

// Saved contexts of agent "testid".

RUNNER_CASE(golden_context_save) {
  const SandboxHome home = sandbox_home();
  const auto run = run_live(home, {.args = {"context-save", "testid", "inline-summary"},
                                   .start_failure = "context-save failed"});
  check_golden_exit_code(run, "context_save");
  const auto saved = home.path() / kTestidContextFile;
  check(golden_live::path_exists(saved),
        "context-save should create qzt/psyches/tracked/agents/testid/live_context.md");
  const std::string context = golden_live::read_text(saved);
  check_contains(context, "inline-summary",
                 "context file should contain 'inline-summary', got: {}");
}

RUNNER_CASE(golden_psyche_download_exists) {
  const SandboxHome home = sandbox_home();
  golden_live::create_dir_all(home.path() / kTestidContextDir);
  golden_live::write_file(home.path() / kTestidContextFile, "test context");
  const auto run = run_live(
      home, {.args = {"psyche-download", "testid"}, .start_failure = "psyche-download failed"});
  check_golden_exit_code(run, "psyche_download_exists");
  const std::string output = utf8_lossy(run.stdout_bytes);
  check_contains(output, "test context",
                 "psyche_download_exists stdout should contain 'test context', got: {}");
}

RUNNER_CASE(golden_psyche_download_none) {
  const SandboxHome home = sandbox_home();
  const auto run =
      run_live(home, {.args = {"psyche-download", "testid"},
                      .start_failure = "failed to run live.sh psyche-download testid"});
  check_golden_exit_code(run, "psyche_download_none");
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, "NO-CONTEXT:testid",
                 "psyche_download_none stderr should contain 'NO-CONTEXT:testid', got: {}");
}

RUNNER_CASE(golden_clear_psyche_none) {
  const SandboxHome home = sandbox_home();
  const auto run = run_live(home, {.args = {"clear-psyche", "testid"},
                                   .start_failure = "failed to run live.sh clear-psyche testid"});
  check_golden_exit_code(run, "clear_psyche_none");
}

// Refusals: a too-short pulse period, forks from a missing or path-like source.

RUNNER_CASE(golden_pulse_wait_too_short) {
  const SandboxHome home = sandbox_home();
  const auto run = run_live(
      home, {.args = {"pulse-wait", "10"}, .start_failure = "failed to run live.sh pulse-wait 10"});
  check_golden_exit_code(run, "pulse_wait_too_short");
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, "Minimum pulse period is 60 seconds",
                 "pulse_wait_too_short stderr should contain minimum period message, got: {}");
}

namespace {

// A fork the tool must refuse, run in an empty project directory: exit code 1
// and a marker on standard error.
struct RefusedFork {
  std::string_view source;
  std::string_view target;
  std::string_view marker;
  std::string_view message;
};

void check_fork_refused(const RefusedFork& fork,
                        runner::SourceLocation where = runner::SourceLocation::current()) {
  const SandboxHome home = sandbox_home(where);
  const auto repo = home.path() / "repo";
  golden_live::create_dir_all(repo, where);
  const auto run = run_live(
      home,
      {.args = {"fork", fork.source, fork.target}, .start_failure = "fork", .working_dir = repo},
      where);
  check_eq(golden_live::exit_code(run), 1, where);
  const std::string errors = utf8_lossy(run.stderr_bytes);
  check_contains(errors, fork.marker, fork.message, where);
}

}  // namespace

RUNNER_CASE(fork_no_context_exits_1) {
  check_fork_refused(
      {.source = "ghost-src",
       .target = "ghost-new",
       .marker = "NO_CONTEXT:ghost-src",
       .message = "fork_no_context stderr should contain 'NO_CONTEXT:ghost-src', got: {}"});
}

RUNNER_CASE(fork_invalid_src_id_rejected) {
  check_fork_refused({.source = "../etc/passwd",
                      .target = "safe-new",
                      .marker = "INVALID_SRC:",
                      .message = "fork_invalid_src stderr should contain 'INVALID_SRC:', got: {}"});
}

// Pick-spec cases: which agent the tool proposes for the project in
// <home>/repo, and how it answers an invalid `--resolve` id. Each case writes
// its fixtures, runs the tool once through `run_pick_spec` (exit code 0, then
// exactly one JSON value on standard output) and checks that value.

using golden_live::check_text_eq;
using golden_live::has_key;
using golden_live::is_text;
using golden_live::JsonStep;
using golden_live::member;
using golden_live::PickSpecRun;
using golden_live::require_array;
using golden_live::require_text;
using golden_live::run_pick_spec;

namespace {

constexpr std::string_view kPickSpecArgs[] = {"pick-spec"};
constexpr std::string_view kResolveArgs[] = {"pick-spec", "--resolve", "../etc/passwd"};

// How each case runs the tool. Two of them show the tool's standard error when
// it exits with another code; only the zero-agents case shows the whole output
// when it is not one JSON value.
const PickSpecRun kZeroAgents{.arguments = kPickSpecArgs,
                              .start_failure = "pick-spec failed",
                              .exit_report_shows_stderr = true,
                              .json = JsonStep::showing_stdout()};
const PickSpecRun kOneOfflineAgent{.arguments = kPickSpecArgs,
                                   .start_failure = "pick-spec failed",
                                   .exit_report_shows_stderr = false,
                                   .json = JsonStep::labelled("valid JSON on auto")};
const PickSpecRun kThreeOfflineAgents{.arguments = kPickSpecArgs,
                                      .start_failure = "pick-spec failed",
                                      .exit_report_shows_stderr = false,
                                      .json = JsonStep::labelled("valid JSON on pick")};
const PickSpecRun kAllAgentsOnline{.arguments = kPickSpecArgs,
                                   .start_failure = "pick-spec failed",
                                   .exit_report_shows_stderr = true,
                                   .json = JsonStep::labelled("valid JSON on all-live")};
const PickSpecRun kResolveInvalidId{.arguments = kResolveArgs,
                                    .start_failure = "pick-spec --resolve failed",
                                    .exit_report_shows_stderr = false,
                                    .json = JsonStep::labelled("valid JSON on resolve")};

}  // namespace

RUNNER_CASE(pick_spec_zero_agents_emits_prompt_new) {
  const SandboxHome home = sandbox_home();
  golden_live::write_empty_project(home.path());
  const json::Value output = run_pick_spec(home, kZeroAgents);
  check_text_eq(member(output, "kind"), "prompt-new");
  const json::Array& options = require_array(member(output, "options"), "options array");
  check_eq(options.size(), 3u, "prompt-new surfaces top-3 starters");
  check_text_eq(member(options[0], "label"), "repo-bug-handler");
}

RUNNER_CASE(pick_spec_one_offline_agent_emits_auto) {
  const SandboxHome home = sandbox_home();
  golden_live::write_one_agent_registry(home.path());
  const json::Value output = run_pick_spec(home, kOneOfflineAgent);
  check_text_eq(member(output, "kind"), "auto");
  check_text_eq(member(output, "id"), "doyle");
}

RUNNER_CASE(pick_spec_three_offline_agents_emits_pick_sorted_by_recency) {
  const SandboxHome home = sandbox_home();
  // Listed alphabetically, active 5 days (deployah), 3 hours (doyle) and 1 day
  // (todlando) before now: the proposal must follow recency, not the file.
  golden_live::write_three_agent_registry(
      home.path(), golden_live::recent_activity(std::chrono::system_clock::now()));
  const json::Value output = run_pick_spec(home, kThreeOfflineAgents);
  check_text_eq(member(output, "kind"), "pick");
  const json::Array& options = require_array(member(output, "options"), "options array");
  check_eq(options.size(), 3u);
  check_text_eq(member(options[0], "label"), "doyle");
  check_text_eq(member(options[1], "label"), "todlando");
  check_text_eq(member(options[2], "label"), "deployah");
  const std::string& description = require_text(member(options[0], "description"));
  check(description.ends_with(" ago"),
        golden_live::fill_template("description should end with ' ago': {}", description));
}

RUNNER_CASE(pick_spec_all_online_agents_emits_all_live) {
  const SandboxHome home = sandbox_home();
  golden_live::write_one_agent_registry(home.path());
  golden_live::write_live_doyle(home.path());  // names this process, alive while the tool runs
  const json::Value output = run_pick_spec(home, kAllAgentsOnline);
  check_text_eq(member(output, "kind"), "all-live", "every known agent online \u2192 all-live");
  const json::Array& options = require_array(member(output, "options"), "options array");
  check_eq(options.size(), 1u);
  check_text_eq(member(options[0], "label"), "Fork doyle", "D-08 prefix convention");
  const std::string& description = require_text(member(options[0], "description"));
  check(description.starts_with("live ("),
        golden_live::fill_template("description: {}", description));
  check(!has_key(output, "body_addendum"), "D-06: no body_addendum");
}

RUNNER_CASE(pick_spec_resolve_invalid_id_returns_error) {
  const SandboxHome home = sandbox_home();
  golden_live::write_empty_project(home.path());
  const json::Value output = run_pick_spec(home, kResolveInvalidId);
  check_text_eq(member(output, "kind"), "resolve");
  check(is_text(member(output, "error")),
        golden_live::fill_template("invalid id should set error field; got {}",
                                   json::debug_description(output)));
}
