// Whole reports of the golden_live executable against fake tools, compared
// with approved files in tests/golden_live/approved/. Times, thread ids,
// temporary paths and source positions are scrubbed first. On a difference the
// received text is written beside the approved one as <row>.unapproved.txt
// (test_support/approval.hpp says how to approve).

#include "test_support/approval.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "test_support/scoped_temp_dir.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/fake_lark.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using ::test_support::ScopedTempDir;
using test_support::write_fake_lark;

// Breaks each of the ten command cases in a way of its own.
constexpr std::string_view kEveryCaseBroken = R"sh(
case "$1" in
  list) exit 1 ;;
  list-psyches) printf 'No psyche agents\n' >&2; exit 0 ;;
  foobar) printf 'foobar: no such thing\n' >&2; exit 2 ;;
  context-save) mkdir -p "$agents/other"; echo "$3" > "$agents/other/live_context.md"; exit 0 ;;
  psyche-download)
    if [ -f "$agents/$2/live_context.md" ]; then cat "$agents/$2/live_context.md" >&2; exit 0; fi
    printf 'NO_CONTEXT:%s\n' "$2" >&2; exit 1 ;;
  clear-psyche) kill -TERM $$ ;;
  pulse-wait) printf 'Minimum pulse period is one minute\n' >&2; exit 1 ;;
  fork)
    [ "$2" = ghost-src ] && { printf 'NO_CONTEXT:ghost-src\n' >&2; exit 2; }
    printf 'NO_CONTEXT:%s\n' "$2" >&2; exit 1 ;;
esac
)sh";

std::string scrub(std::string text, const std::filesystem::path& temp_dir) {
  const std::vector<::test_support::ScrubRule> rules = {
      {std::regex(R"(finished in [0-9]+\.[0-9]+s)"), "finished in <time>s"},
      {std::regex(R"(\(([0-9]+)\) panicked)"), "(<tid>) panicked"},
      {std::regex(R"(tests/golden_live\.cpp:[0-9]+:[0-9]+)"), "tests/golden_live.cpp:<line>:<col>"},
      {std::regex(::test_support::regex_escape(text::path_text(temp_dir))), "<temp>"},
      {std::regex(R"(\.tmp[A-Za-z0-9]{6})"), ".tmp<name>"},
  };
  return ::test_support::scrub(std::move(text), rules);
}

void approve(const std::string& row, const std::string& received) {
  ::test_support::expect_approved(
      std::filesystem::path(build_config::kProjectRoot) / "tests/golden_live/approved", row,
      received);
}

std::string suite_report(const std::filesystem::path& tool,
                         const test_support::Settings& more = {}) {
  test_support::Settings settings = {{"LARK_BINARY", text::path_text(tool)}};
  settings.insert(settings.end(), more.begin(), more.end());
  const test_support::SuiteRun run =
      test_support::run_suite({"--test-threads", "1", "--skip", "pick_spec"}, settings);
  return scrub("[exit " + std::to_string(run.exit) + "]\n" + run.output + "[stderr]\n" + run.errors,
               run.temp_dir);
}

TEST(SuiteApproval, EveryCommandCaseFailingShowsItsMessageInTheReport) {
  if (!test_support::kShellScriptsRun)
    GTEST_SKIP() << "POSIX only: the fake tool is a shell script";
  const ScopedTempDir bin;
  approve("every_command_case_failing",
          suite_report(write_fake_lark(bin.path(), kEveryCaseBroken)));
}

// The same in a CI job with a pending directory: each golden file that
// differs is left there, the case's block says where, the run's end lists
// them.
TEST(SuiteApproval, EveryCommandCaseFailingLeavesWhatTheToolDidForReview) {
  if (!test_support::kShellScriptsRun)
    GTEST_SKIP() << "POSIX only: the fake tool is a shell script";
  const ScopedTempDir bin;
  const ScopedTempDir pending;
  const std::string report =
      suite_report(write_fake_lark(bin.path(), kEveryCaseBroken),
                   {{"GOLDEN_LIVE_PENDING_DIR", text::path_text(pending.path())}, {"CI", "true"}});
  approve("every_command_case_failing_pending",
          std::regex_replace(
              report, std::regex(::test_support::regex_escape(text::path_text(pending.path()))),
              "<pending>"));
  EXPECT_EQ(test_support::entries_of(pending.path()),
            std::vector<std::string>{"list_empty.exitcode"});
  EXPECT_EQ(test_support::content_of(pending.path() / "list_empty.exitcode"), "1\n");
}

// One line of `live list` changed and one line ending lost: the diff stands
// in the failure block above the unchanged failure text.
TEST(SuiteApproval, AChangedListOutputShowsItsDiffAboveTheFailure) {
  if (!test_support::kShellScriptsRun)
    GTEST_SKIP() << "POSIX only: the fake tool is a shell script";
  const ScopedTempDir bin;
  approve("list_output_changed",
          suite_report(write_fake_lark(
              bin.path(),
              "[ \"$1\" = list ] && { printf '2 online live agents\\nalpha\\r\\nbeta'; "
              "printf 'No online live agents. Pass --all to include offline.\\n' >&2; exit 0; }")));
}

TEST(SuiteApproval, EveryCommandCasePassingAgainstAToolThatKeepsTheContract) {
  if (!test_support::kShellScriptsRun)
    GTEST_SKIP() << "POSIX only: the fake tool is a shell script";
  const ScopedTempDir bin;
  approve("every_command_case_passing", suite_report(write_fake_lark(bin.path())));
}

}  // namespace
}  // namespace golden_live
