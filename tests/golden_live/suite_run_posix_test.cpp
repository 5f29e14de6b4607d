// The golden_live executable run end to end against fake tools: what a
// failing case prints, the exit status, and that no sandbox outlives a run.

#include <gtest/gtest.h>
#include <signal.h>    // kill
#include <sys/stat.h>  // mkfifo, lstat, chmod

#include <chrono>
#include <future>
#include <sstream>
#include <thread>
#include <utility>

#include "test_support/row_name.hpp"
#include "tests/golden_live/fake_lark.hpp"
#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing/golden_copy.hpp"
#include "tests/golden_live/testing/process_checks.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;
using test_support::write_fake_lark;

using test_support::Settings;
using test_support::SuiteRun;

// The suite run with `tool` as LARK_BINARY and `settings`.
SuiteRun run_against(const std::string& tool, const std::vector<std::string>& arguments,
                     Settings settings = {}, const test_support::SuiteOptions& options = {}) {
  // The settings are this function's own copy, so the caller's list is unchanged. The tool goes in
  // front, with the test's own settings after it.
  settings.insert(settings.begin(), {"LARK_BINARY", tool});
  return test_support::run_suite(arguments, settings, options);
}

TEST(SuiteRun, AnotherExitCodeFailsTheCaseWithTheThreeEqualityLines) {
  const ScopedTempDir bin;
  // The snippet sees the subcommand as $1. For another subcommand the && chain does nothing and
  // the fake goes on with its usual answers.
  const auto tool = write_fake_lark(bin.path(), "[ \"$1\" = list ] && exit 1");
  const SuiteRun run = run_against(tool, {"golden_list_empty", "--exact"});
  EXPECT_EQ(run.exit, 101);
  EXPECT_NE(run.printed().find("panicked at tests/golden_live.cpp:"), std::string::npos)
      << run.printed();
  // The left side is what the tool returned and the right side what the golden file holds, so an
  // exit of 1 against a golden 0 reads left 1, right 0.
  EXPECT_NE(run.printed().find("\nassertion `left == right` failed: exit code mismatch for "
                               "list_empty\n  left: 1\n right: 0\n"),
            std::string::npos)
      << run.printed();
  EXPECT_NE(run.printed().find("1 failed"), std::string::npos) << run.printed();
}

TEST(SuiteRun, OneChangedLineEndingFailsAtTheGoldenStdoutCheck) {
  const ScopedTempDir bin;
  // The doubled backslashes reach the shell's printf as \r\n, which turns them into the bytes 13
  // and 10.
  const auto tool = write_fake_lark(
      bin.path(), "[ \"$1\" = list ] && { printf '0 online live agents\\r\\n'; exit 0; }");
  const SuiteRun run = run_against(tool, {"golden_list_empty", "--exact"});
  EXPECT_EQ(run.exit, 101);
  // Output is shown as decimal bytes: 48, 32 is a zero and a space. The next check expects 115,
  // 13, 10, an s followed by CR and LF, where the golden file has only LF.
  EXPECT_NE(run.printed().find("\nassertion `left == right` failed\n  left: [48, 32, "),
            std::string::npos)
      << run.printed();
  EXPECT_NE(run.printed().find("115, 13, 10]\n right: [48, 32, "), std::string::npos)
      << run.printed();
  // The fake prints no hint on standard error either, so a missing complaint about it shows that
  // the standard output check comes first and ends the case.
  EXPECT_EQ(run.printed().find("D-10 hint"), std::string::npos) << run.printed();
}

TEST(SuiteRun, AMissingToolFailsEveryCaseWithItsStartFailure) {
  // No filter is given, so all fifteen cases run and each has to report its own failure.
  const SuiteRun run = run_against("/nonexistent", {});
  EXPECT_EQ(run.exit, 101);
  const std::string error =
      ": Os { code: 2, kind: NotFound, message: \"No such file or directory\" }\n";
  for (const char* start_failure :
       {"failed to run live.sh list", "failed to run live.sh list-psyches",
        "failed to run lark live foobar", "context-save failed", "psyche-download failed",
        "failed to run live.sh psyche-download testid", "failed to run live.sh clear-psyche testid",
        "failed to run live.sh pulse-wait 10", "pick-spec failed", "pick-spec --resolve failed"}) {
    // The search starts with the colon and line break that end the panic line, so the start
    // failure must be the first thing in the message.
    EXPECT_NE(run.printed().find(":\n" + std::string(start_failure) + error), std::string::npos)
        << start_failure;
  }
  // Two places fail with the same fork text, and a plain find could not tell one from two, so the
  // matches are counted. Each search resumes one character after the last match.
  std::size_t fork_failures = 0;
  for (std::size_t at = run.printed().find(":\nfork" + error); at != std::string::npos;
       at = run.printed().find(":\nfork" + error, at + 1)) {
    ++fork_failures;
  }
  EXPECT_EQ(fork_failures, 2u);
  EXPECT_NE(run.printed().find("15 failed"), std::string::npos) << run.printed();
}

TEST(SuiteRun, LinksAToolPlantsToAnOutsideDirectoryLeaveItsContentIntact) {
  const ScopedTempDir bin;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  std::filesystem::create_directory(outside.path() / "nested");
  ASSERT_FALSE(write_bytes(outside.path() / "nested" / "deeper", "keep too"));
  const std::string target = outside.path().native();
  // Three links are planted: one to the directory at the top of the home, one to it deeper under
  // QZT_HOME, and one to a single file. Cleaning up the sandbox must remove the links themselves
  // and not follow them.
  const auto tool = write_fake_lark(
      bin.path(), "ln -s '" + target + "' \"$HOME/escape\"; mkdir -p \"$QZT_HOME/x\"; ln -s '" +
                      target + "' \"$QZT_HOME/x/escape\"; ln -s '" + target +
                      "/precious' \"$HOME/file_link\"");
  const SuiteRun run = run_against(tool, {"--skip", "pick_spec"});
  EXPECT_EQ(run.exit, 0) << run.printed();
  // The listing holds the names of one level only, so the content of nested is compared
  // separately.
  EXPECT_EQ(entries_of(outside.path()), (std::vector<std::string>{"nested", "precious"}));
  EXPECT_EQ(entries_of(outside.path() / "nested"), std::vector<std::string>{"deeper"});
}

TEST(SuiteRun, AToolPastTheTimeLimitFailsItsCaseAsAStartFailureAndLeavesNothing) {
  const ScopedTempDir bin;
  const std::filesystem::path pids = bin.path() / "pids";
  // The script starts a child in the background, records its own pid ($$) and the child's ($!),
  // and then loops for good. Ending only the shell would leave the child running.
  const auto tool =
      write_fake_lark(bin.path(), "sleep 60 & echo $$ $! > \"$PIDS\"; while :; do sleep 1; done");
  const auto start = std::chrono::steady_clock::now();
  const SuiteRun run = run_against(tool, {"golden_list_empty", "--exact"},
                                   {{"GOLDEN_LIVE_TOOL_TIMEOUT", "1"}, {"PIDS", pids.native()}});
  // The limit is 1 s and the child sleeps for 60 s, so a suite that waited for the child would go
  // well past this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(run.exit, 101);
  EXPECT_NE(
      run.printed().find(":\nfailed to run live.sh list: Custom { kind: TimedOut, error: \"the "
                         "tool did not exit within 1 s (GOLDEN_LIVE_TOOL_TIMEOUT) and was "
                         "ended\" }\n"),
      std::string::npos)
      << run.printed();
  const std::vector<pid_t> started = test_support::pids_in(pids);
  // One pid is the shell's and one the background sleep's. Without this check an empty record
  // would let the loop below pass without testing anything.
  EXPECT_EQ(started.size(), 2u);
  for (pid_t pid : started) {
    // Both processes inherit PIDS, and its value holds this test's own temporary path, which sets
    // them apart from an unrelated process that was given the same number.
    EXPECT_TRUE(test_support::process_gone(pid, "PIDS=" + pids.native())) << pid;
  }
}

// The command cases pass against a tool that keeps the contract, also on case
// threads with the smallest stack the runner allows: they still read golden
// files and tool output, pass, and leave no sandbox.
struct CaseStack {
  const char* name;
  // Added to the run of this row. An empty list leaves the default stack and also marks the row
  // that still runs under ThreadSanitizer.
  Settings settings;
};

// A request of 1 byte is far too small for a thread, so that row exercises the runner's own lower
// limit; 65536 is 64 KiB. The names must be distinct and made of letters, digits or underscores,
// as GoogleTest requires of parameter names.
const CaseStack kCaseStacks[] = {
    {"DefaultStack", {}},
    {"SmallestStack", {{"RUNNER_MIN_STACK", "1"}}},
    {"StackOf64KiB", {{"RUNNER_MIN_STACK", "65536"}}},
};

class SuiteRunOnStack : public ::testing::TestWithParam<CaseStack> {};

TEST_P(SuiteRunOnStack, TheCommandCasesPassAgainstAToolThatKeepsTheContract) {
#if defined(__SANITIZE_THREAD__)
  // This check is compiled in only under ThreadSanitizer, and there skips the rows that set a
  // stack size.
  if (!GetParam().settings.empty()) {
    GTEST_SKIP() << "ThreadSanitizer's frames need more than the smallest case stack";
  }
#endif
  const ScopedTempDir bin;
  const SuiteRun run =
      run_against(write_fake_lark(bin.path()), {"--skip", "pick_spec"}, GetParam().settings);
  EXPECT_EQ(run.exit, 0) << run.printed();
  // The suite has fifteen cases and the filter leaves out the five pick_spec ones, so ten must
  // pass.
  EXPECT_NE(run.printed().find("10 passed; 0 failed"), std::string::npos) << run.printed();
}

INSTANTIATE_TEST_SUITE_P(Stacks, SuiteRunOnStack, ::testing::ValuesIn(kCaseStacks),
                         ::test_support::RowName());

TEST(SuiteRun, ABadTimeLimitStopsTheSuiteBeforeAnyCase) {
  // The values cover text that is no number, zero and a negative, a unit suffix, an exponent, a
  // point without digits on one side, and one more than the maximum. A plain fraction such as 0.5
  // is accepted, and a later test uses it.
  for (const char* value : {"abc", "0", "-1", "1s", "1e3", ".5", "5.", "1000001"}) {
    const SuiteRun run = run_against("/nonexistent", {}, {{"GOLDEN_LIVE_TOOL_TIMEOUT", value}});
    EXPECT_EQ(run.exit, 101) << value;
    // The whole output is compared, so a single line from a case that had started, such as a start
    // failure of the missing tool, would fail this.
    EXPECT_EQ(run.printed(),
              "error: GOLDEN_LIVE_TOOL_TIMEOUT must be a positive number of seconds of at most "
              "1000000, got \"" +
                  std::string(value) + "\"\n");
  }
}

// A fake whose `live list` prints `output` and keeps the rest of the contract.
std::string list_printing(const std::filesystem::path& bin, std::string_view output) {
  // The output is pasted into a single-quoted printf format, so it must hold no single quote and
  // no bare percent sign, and its escapes are written with doubled backslashes. The hint on
  // standard error and exit 0 keep the other checks satisfied, so that only standard output can
  // differ.
  return write_fake_lark(bin, "[ \"$1\" = list ] && { printf '" + std::string(output) +
                                  "'; printf 'No online live agents. Pass --all to include "
                                  "offline.\\n' >&2; exit 0; }");
}

using test_support::GoldenCopy;

// How the case's output says a changed `live list` output can be accepted.
constexpr std::string_view kHowToAcceptListEmpty =
    "to accept what the tool did as tests/golden/live/list_empty.stdout, run the suite with "
    "GOLDEN_LIVE_UPDATE=1, then review git diff tests/golden/live\n";

// The diff comes first in the case's block, how to accept it next, then the
// failure text as it always was.
TEST(SuiteRun, AChangedStandardOutputShowsAReadableDiffAboveTheFailure) {
  struct Row {
    std::string_view printf_format;  // what the fake's `live list` prints
    std::string diff_body;           // the diff after its two name lines
    std::string found_bytes;         // the end of the "left:" line
  };
  // The rows change the text, drop the final line break, and put a CR before it. The last two look
  // the same as the golden line on a terminal, so the diff has to mark the difference: by the
  // no-newline note, or by a visible \r.
  const Row rows[] = {
      {"0 online live agent\\n", "@@ -1 +1 @@\n-0 online live agents\n+0 online live agent\n",
       "97, 103, 101, 110, 116, 10]"},
      {"0 online live agents",
       "@@ -1 +1 @@\n-0 online live agents\n+0 online live agents\n"
       "\\ No newline at end of file\n",
       "110, 116, 115]"},
      {"0 online live agents\\r\\n",
       "@@ -1 +1 @@\n-0 online live agents\n+0 online live agents\\r\n", "110, 116, 115, 13, 10]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.printf_format);
    const ScopedTempDir bin;
    const SuiteRun run =
        run_against(list_printing(bin.path(), row.printf_format), {"golden_list_empty", "--exact"});
    EXPECT_EQ(run.exit, 101);
    // The block is matched as one piece, from the case's heading to the thread line, so the order
    // is fixed and nothing may come between the diff, the advice and the failure.
    const std::string block =
        "---- golden_list_empty stdout ----\n"
        "--- tests/golden/live/list_empty.stdout\n"
        "+++ standard output of the tool\n" +
        row.diff_body + std::string(kHowToAcceptListEmpty) + "\nthread 'golden_list_empty' (";
    EXPECT_NE(run.printed().find(block), std::string::npos) << run.printed();
    EXPECT_NE(run.printed().find("panicked at tests/golden_live.cpp:"), std::string::npos);
    EXPECT_NE(run.printed().find("\nassertion `left == right` failed\n  left: [48, 32, 111, "),
              std::string::npos);
    // The end of the left line is joined to the start of the right one, so the tool's bytes must
    // end exactly there. In the first row 116, 10 is the t of agent and the line break, with no
    // 115 for an s between them.
    EXPECT_NE(run.printed().find(row.found_bytes + "\n right: [48, 32, 111, "), std::string::npos);
  }
}

TEST(SuiteRun, MachineReportsCarryTheDiffInTheCasesOutput) {
  struct Row {
    std::string_view format;
    std::string output;  // how the report holds the start of the case's output
  };
  // Both rows describe the same output in each format's own escaping. JUnit wraps each line in its
  // own CDATA section and writes the line breaks between them as character references. JSON
  // escapes the backslash of the diff's visible \r once more, so it appears there as \\r.
  const Row rows[] = {
      {"junit",
       "<system-out><![CDATA[--- tests/golden/live/list_empty.stdout]]>&#xA;"
       "<![CDATA[+++ standard output of the tool]]>&#xA;"
       "<![CDATA[@@ -1 +1 @@]]>&#xA;"
       "<![CDATA[-0 online live agents]]>&#xA;"
       "<![CDATA[+0 online live agent\\r]]>&#xA;"
       "<![CDATA[to accept what the tool did as tests/golden/live/list_empty.stdout, run the "
       "suite with GOLDEN_LIVE_UPDATE=1, then review git diff tests/golden/live]]>&#xA;&#xA;"
       "<![CDATA[thread 'golden_list_empty' ("},
      {"json",
       "\"stdout\": \"--- tests/golden/live/list_empty.stdout\\n"
       "+++ standard output of the tool\\n@@ -1 +1 @@\\n-0 online live agents\\n"
       "+0 online live agent\\\\r\\nto accept what the tool did as "
       "tests/golden/live/list_empty.stdout, run the suite with GOLDEN_LIVE_UPDATE=1, then "
       "review git diff tests/golden/live\\n\\nthread 'golden_list_empty' ("},
  };
  for (const Row& row : rows) {
    const ScopedTempDir bin;
    const SuiteRun run = run_against(list_printing(bin.path(), "0 online live agent\\r\\n"),
                                     {"golden_list_empty", "--exact", "-Z", "unstable-options",
                                      "--format", std::string(row.format)},
                                     {{"RUNNER_UNSTABLE", "1"}});
    EXPECT_EQ(run.exit, 101) << row.format;
    // Only the start of the case's output is searched for, because the text after the thread name
    // varies from run to run.
    EXPECT_NE(run.printed().find(row.output), std::string::npos) << row.format << "\n"
                                                                 << run.printed();
  }
}

TEST(SuiteRun, UpdateModeRewritesTheGoldenFileAndTheNextRunPassesWithoutIt) {
  const ScopedTempDir bin;
  const auto tool = list_printing(bin.path(), "2 online live agents\\n");
  // The suite is pointed at a copy of the golden files, so update mode never rewrites those in the
  // source tree.
  const GoldenCopy golden;
  // Without --exact the filter is a part of a name, so golden_list_empty is among the cases it
  // selects.
  const SuiteRun update = run_against(tool, {"golden_list"}, golden.settings("1"));
  EXPECT_EQ(update.exit, 0) << update.printed();
  EXPECT_NE(update.printed().find("golden files rewritten by GOLDEN_LIVE_UPDATE=1:\n"
                                  "    tests/golden/live/list_empty.stdout\n"),
            std::string::npos)
      << update.printed();
  // The tool still exits with 0 as the golden file says, so only the standard output file may be
  // listed as rewritten.
  EXPECT_EQ(update.printed().find("exitcode"), std::string::npos) << "an equal file was rewritten";
  EXPECT_EQ(golden.read("list_empty.stdout"), "2 online live agents\n");
  EXPECT_EQ(golden.read("list_empty.exitcode"), "0\n");

  // Update mode is off both when the setting is 0 and when it is not set at all. These runs
  // compare as usual, so they pass only because the first run stored the new output.
  for (const std::optional<std::string>& setting : {std::optional<std::string>{"0"}, {}}) {
    const SuiteRun again = run_against(tool, {"golden_list"}, golden.settings(setting));
    EXPECT_EQ(again.exit, 0) << again.printed();
    EXPECT_EQ(again.printed().find("rewritten"), std::string::npos) << again.printed();
  }
}

// Only the golden checks give way: the others fail as usual, and the files
// rewritten are still listed when the runner ends the process with 101.
TEST(SuiteRun, UpdateModeStillFailsEveryOtherCheckAndListsWhatItRewrote) {
  const ScopedTempDir bin;
  // The tool exits at once with nothing on either stream. The exit code and standard output both
  // differ from the golden files and are rewritten, while the missing hint on standard error still
  // fails the case.
  const auto tool = write_fake_lark(bin.path(), "[ \"$1\" = list ] && exit 4");
  const GoldenCopy golden;
  const SuiteRun run = run_against(tool, {"golden_list_empty", "--exact"}, golden.settings("1"));
  EXPECT_EQ(run.exit, 101);
  EXPECT_NE(run.printed().find("list_empty stderr should contain the D-10 hint, got: \n"),
            std::string::npos)
      << run.printed();
  EXPECT_NE(run.printed().find("test result: FAILED."), std::string::npos);
  EXPECT_NE(run.printed().find("golden files rewritten by GOLDEN_LIVE_UPDATE=1:\n"
                               "    tests/golden/live/list_empty.exitcode\n"
                               "    tests/golden/live/list_empty.stdout\n"),
            std::string::npos)
      << run.printed();
  // The exit code is stored as decimal text with a line break, and an empty output is stored as an
  // empty file.
  EXPECT_EQ(golden.read("list_empty.exitcode"), "4\n");
  EXPECT_EQ(golden.read("list_empty.stdout"), "");
}

// A run that did not end with an exit code of its own rewrites nothing and
// fails its case saying why; the golden files stay as they were.
TEST(SuiteRun, UpdateModeNeverBlessesABrokenRun) {
  struct Row {
    // Used only in the trace, to tell which row failed.
    std::string name;
    std::string prelude;  // for `live list`; empty: no tool at all
    // Added after the settings of the golden copy; only the time limit row needs one.
    Settings settings;
    std::string failure;
  };
  // The first and third rows print a line before they end, so there is output that could be
  // mistaken for a result. The second is killed with no output, and the last never starts.
  const Row rows[] = {
      {"killed by SIGSEGV after a line",
       "printf '9 online live agents\\n'; kill -SEGV $$",
       {},
       ":\nGOLDEN_LIVE_UPDATE=1 rewrites no golden file from this run: the tool was killed by "
       "signal 11 (SIGSEGV), so it has no exit code of its own and its output may be cut short\n"},
      {"killed by SIGKILL",
       "kill -KILL $$",
       {},
       ":\nGOLDEN_LIVE_UPDATE=1 rewrites no golden file from this run: the tool was killed by "
       "signal 9 (SIGKILL)"},
      {"ended by the time limit",
       "printf 'partial\\n'; sleep 30",
       {{"GOLDEN_LIVE_TOOL_TIMEOUT", "0.5"}},
       ":\nfailed to run live.sh list: Custom { kind: TimedOut"},
      {"failed to start", "", {}, ":\nfailed to run live.sh list: Os { code: 2, kind: NotFound"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScopedTempDir bin;
    const GoldenCopy golden;
    // The contents are read before the run and compared afterwards, so the test does not depend on
    // what the golden files say.
    const std::string before_stdout = golden.read("list_empty.stdout");
    const std::string before_exit_code = golden.read("list_empty.exitcode");
    // An empty prelude selects a path in the fresh directory where no file was made, which gives
    // the start failure. Otherwise the prelude runs for the list command only.
    const std::string tool =
        row.prelude.empty()
            ? (bin.path() / "missing").native()
            : write_fake_lark(bin.path(), "[ \"$1\" = list ] && { " + row.prelude + "; }").native();
    Settings settings = golden.settings("1");
    settings.insert(settings.end(), row.settings.begin(), row.settings.end());
    const SuiteRun run = run_against(tool, {"golden_list_empty", "--exact"}, settings);
    EXPECT_EQ(run.exit, 101);
    EXPECT_NE(run.printed().find(row.failure), std::string::npos) << run.printed();
    // A run that rewrote nothing must not print the list of rewritten files either.
    EXPECT_EQ(run.printed().find("rewritten"), std::string::npos) << run.printed();
    EXPECT_EQ(golden.read("list_empty.stdout"), before_stdout);
    EXPECT_EQ(golden.read("list_empty.exitcode"), before_exit_code);
  }
}

// A golden file that links to a setuid file is replaced by an ordinary
// file; the file it linked to is left as it was.
TEST(SuiteRun, UpdateModeWritesOrdinaryFilesEvenOverALinkToASetuidFile) {
  const ScopedTempDir bin;
  const ScopedTempDir outside;
  const GoldenCopy golden;
  const auto target = outside.path() / "setuid";
  ASSERT_FALSE(write_bytes(target, "old\n"));
  // The mode is 0755 plus the setuid bit. It is set after the write, since writing to a file as an
  // ordinary user can clear that bit.
  ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
  const auto linked = golden.dir() / "list_empty.stdout";
  // The copied golden file has to go first, because create_symlink fails when the name is taken.
  std::filesystem::remove(linked);
  std::filesystem::create_symlink(target, linked);
  const SuiteRun run = run_against(list_printing(bin.path(), "2 online live agents\\n"),
                                   {"golden_list_empty", "--exact"}, golden.settings("1"));
  EXPECT_EQ(run.exit, 0) << run.printed();
  struct stat status {};
  // lstat looks at the entry itself. A plain stat would follow a link left in place and report the
  // target as a regular file, hiding the failure.
  ASSERT_EQ(::lstat(linked.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  // The mask 07000 covers the setuid, setgid and sticky bits, none of which may pass from the old
  // target to the new file.
  EXPECT_EQ(status.st_mode & 07000, 0u) << std::oct << status.st_mode;
  EXPECT_EQ(golden.read("list_empty.stdout"), "2 online live agents\n");
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The target must keep its whole mode, setuid bit included.
  EXPECT_EQ(status.st_mode & 07777, 04755u);
}

// What is not a regular file is not read: a FIFO would block the case for
// good, /dev/zero never ends.
TEST(SuiteRun, AGoldenFileThatIsNotARegularFileFailsItsCaseAtOnce) {
  struct Row {
    std::string file;
    std::string make;  // "fifo", "link to fifo" or "link to /dev/zero"
    std::string kind;
  };
  // The linked rows show that the kind is judged after following links: a link to a FIFO is
  // reported as a FIFO. Both the exit code file and the standard output file are covered.
  const Row rows[] = {
      {"list_empty.stdout", "fifo", "a FIFO"},
      {"list_empty.stdout", "link to fifo", "a FIFO"},
      {"list_empty.exitcode", "link to /dev/zero", "a character device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.make + " as " + row.file);
    const ScopedTempDir bin;
    const GoldenCopy golden;
    const auto path = golden.dir() / row.file;
    // The copy holds an ordinary file under this name, and neither mkfifo nor create_symlink
    // replaces an existing one.
    std::filesystem::remove(path);
    if (row.make == "fifo") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (row.make == "link to fifo") {
      ASSERT_EQ(::mkfifo((bin.path() / "fifo").c_str(), 0600), 0);
      std::filesystem::create_symlink(bin.path() / "fifo", path);
    } else {
      std::filesystem::create_symlink("/dev/zero", path);
    }
    const auto start = std::chrono::steady_clock::now();
    // Update mode is left unset so that the case has to read the golden file and compare with it.
    const SuiteRun run = run_against(write_fake_lark(bin.path()), {"golden_list_empty", "--exact"},
                                     golden.settings(std::nullopt));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.exit, 101);
    // The message names the path inside the golden directory even when that is a link, and gives
    // the kind of what it leads to.
    EXPECT_NE(run.printed().find(":\nFailed to read " + path.native() +
                                 ": not a regular file but " + row.kind + "\n"),
              std::string::npos)
        << run.printed();
  }
}

// A manifest that is no regular file, or holds an endless line, is ignored
// with a warning naming it; the suite goes on with the other places.
TEST(SuiteRun, ARunfilesManifestThatCannotBeReadIsIgnoredWithAWarning) {
  struct Row {
    // For /dev/zero this is the manifest path itself; for the other rows it says what to create in
    // the temporary directory.
    std::string make;
    std::string why;
  };
  const Row rows[] = {
      {"/dev/zero", "not a regular file but a character device"},
      {"fifo", "not a regular file but a FIFO"},
      {"long line", "a line longer than 65536 bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.make);
    const ScopedTempDir bin;
    std::string manifest = row.make;
    if (row.make == "fifo") {
      manifest = (bin.path() / "MANIFEST").native();
      ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
    } else if (row.make == "long line") {
      manifest = (bin.path() / "MANIFEST").native();
      // The line has 70000 characters before the space, more than the limit of 65536. A target and
      // a line break follow, so its length is the only thing out of order.
      ASSERT_FALSE(write_bytes(manifest, std::string(70000, 'a') + " /x\n"));
    }
    const auto start = std::chrono::steady_clock::now();
    // No root is set, so with the manifest ignored the golden files come from the built-in place,
    // and the case can still pass.
    const SuiteRun run =
        run_against(write_fake_lark(bin.path()), {"golden_list_empty", "--exact"},
                    {{"RUNFILES_MANIFEST_FILE", manifest}, {"TEST_WORKSPACE", "golden_live"}});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(run.exit, 0) << run.printed();
    EXPECT_NE(run.printed().find("warning: RUNFILES_MANIFEST_FILE `" + manifest +
                                 "` is ignored: " + row.why + "\n"),
              std::string::npos)
        << run.printed();
  }
}

// A daemon in a session of its own escapes the tool's process group; the
// suite adopts it and ends it before it exits, however the run ends.
TEST(SuiteRun, ADaemonTheToolLeavesIsGoneWhenTheSuiteHasEnded) {
  struct Row {
    std::string name;
    // Runs in the same shell after the daemon's pid is on record, and decides how the case ends.
    std::string after_daemon;  // what the tool does once the daemon runs
    bool interrupt;
  };
  // The first row prints what the golden files expect. The second returns another exit code. The
  // third keeps the tool running long enough for the test to interrupt the suite.
  const Row rows[] = {
      {"the run passes",
       "printf '0 online live agents\\n'; printf 'No online live agents. Pass "
       "--all to include offline.\\n' >&2; exit 0",
       false},
      {"the run fails", "exit 3", false},
      {"the run is interrupted", "sleep 60", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScopedTempDir bin;
    const std::filesystem::path pids = bin.path() / "pids";
    // The script first records its parent, the suite, in PIDS.suite and then the daemon in PIDS. A
    // background job of a script is no group leader, so setsid need not fork and $! stays the
    // daemon's pid. The redirections keep the daemon from holding the tool's output open, and the
    // subshell ends at once, leaving it without its parent.
    const auto tool =
        write_fake_lark(bin.path(),
                        "[ \"$1\" = list ] && { echo $PPID > \"$PIDS.suite\"; ( setsid sleep 60 "
                        "</dev/null >/dev/null 2>&1 & echo $! > \"$PIDS\" ); " +
                            row.after_daemon + "; }");
    // The suite runs on another thread because run_against returns only when the run is over, and
    // the interrupt has to be sent while it is still going.
    auto suite = std::async(std::launch::async, [&] {
      return run_against(tool, {"golden_list_empty", "--exact"}, {{"PIDS", pids.native()}});
    });
    if (row.interrupt) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // The daemon's pid is written after the suite's, so once it appears both records are there.
      // The time limit keeps the test from waiting for good if the tool never gets that far.
      while (test_support::pids_in(pids).empty() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const std::vector<pid_t> suite_pid = test_support::pids_in(pids.native() + ".suite");
      ASSERT_EQ(suite_pid.size(), 1u);
      // The signal goes to the suite's process alone, so it is the suite that has to end both the
      // tool and the daemon.
      ASSERT_EQ(::kill(suite_pid.front(), SIGINT), 0);
    }
    const SuiteRun run = suite.get();
    // A suite ended by the signal has no exit status of its own, which the result shows as -1. The
    // failing row gives 101 like other failed cases.
    EXPECT_EQ(run.exit, row.name == "the run passes" ? 0
                        : row.interrupt              ? -1
                                                     : 101)
        << run.printed();
    const std::vector<pid_t> daemon = test_support::pids_in(pids);
    ASSERT_EQ(daemon.size(), 1u) << run.printed();
    // Gone at once, not merely within process_gone's few seconds.
    EXPECT_NE(::kill(daemon.front(), 0), 0) << "the daemon outlived the suite";
    EXPECT_TRUE(test_support::process_gone(daemon.front(), "PIDS=" + pids.native()));
  }
}

TEST(SuiteRun, UpdateModeFailsTheCaseNamingAGoldenFileItCannotWrite) {
  const ScopedTempDir bin;
  const ScopedTempDir root;
  // A file where the golden directory should be: no file can be made in it,
  // whoever runs the test.
  std::filesystem::create_directories(root.path() / "tests/golden");
  // Only the parent directories are made above, so the name is free and can be given to an empty
  // file.
  ASSERT_FALSE(write_bytes(root.path() / kGoldenDirUnderRoot, ""));
  const SuiteRun run =
      run_against(write_fake_lark(bin.path()), {"golden_list_empty", "--exact"},
                  {{"GOLDEN_LIVE_ROOT", root.path().native()}, {"GOLDEN_LIVE_UPDATE", "1"}});
  EXPECT_EQ(run.exit, 101);
  // The message names the exit code file, the first one the case tries to write, and the case ends
  // there.
  EXPECT_NE(run.printed().find(":\nFailed to write " + root.path().native() +
                               "/tests/golden/live/list_empty.exitcode: Not a directory (os error "
                               "20)\n"),
            std::string::npos)
      << run.printed();
  EXPECT_EQ(run.printed().find("rewritten"), std::string::npos) << run.printed();
}

// Refused before any case runs, so a CI job can never bless its own output,
// and a mistyped value is not taken as "no".
TEST(SuiteRun, UpdateModeIsRefusedUnderCiAndForAnUnknownValue) {
  struct Row {
    Settings environment;
    std::string message;
  };
  // The first row has a valid value that CI forbids, and the second a value that is neither 1 nor
  // 0. Each message quotes what was given.
  const Row rows[] = {
      {{{"GOLDEN_LIVE_UPDATE", "1"}, {"CI", "true"}},
       "error: GOLDEN_LIVE_UPDATE=1 is refused under CI=true: golden files are rewritten only on "
       "a developer's machine, where the change is reviewed before it is committed\n"},
      {{{"GOLDEN_LIVE_UPDATE", "yes"}},
       "error: GOLDEN_LIVE_UPDATE must be 1 (rewrite the golden files) or 0, got: yes\n"},
  };
  for (const Row& row : rows) {
    const ScopedTempDir bin;
    const GoldenCopy golden;
    // The copy's settings come without an update value, so the row alone supplies it.
    Settings environment = golden.settings({});
    environment.insert(environment.end(), row.environment.begin(), row.environment.end());
    // The tool prints changed output and no filter is given, so a suite that went on would have
    // something to rewrite.
    const SuiteRun run = run_against(list_printing(bin.path(), "changed\\n"), {}, environment);
    EXPECT_EQ(run.exit, 101);
    // Equality with the message alone shows that no case ran and no summary was printed.
    EXPECT_EQ(run.printed(), row.message);
    EXPECT_EQ(golden.read("list_empty.stdout"), "0 online live agents\n");
  }
}

// A copy of the suite binary, away from the tree it was built in, reads the
// golden files the setting names: an edited copy of them fails the case.
TEST(SuiteRun, ACopiedSuiteReadsTheGoldenFilesTheRootSettingNames) {
  const ScopedTempDir elsewhere;
  const auto suite = elsewhere.path() / "golden_live";
  std::filesystem::copy_file(GOLDEN_LIVE_EXECUTABLE, suite);
  const auto root = elsewhere.path() / "root";
  std::filesystem::create_directories(root / "tests/golden");
  // Copying a directory without further options creates it and copies the files directly in it.
  // Its parent must exist already, so that is created first.
  std::filesystem::copy(golden_dir(), root / "tests/golden/live");
  const ScopedTempDir bin;
  const std::string tool = write_fake_lark(bin.path());
  // Both runs share the binary, the tool and the settings, so the edit made between them is the
  // only thing that can change the result.
  const auto run_copy = [&] {
    return run_against(tool, {"golden_list_empty", "--exact"},
                       {{"GOLDEN_LIVE_ROOT", root.native()}}, {.suite = suite});
  };
  const SuiteRun passed = run_copy();
  EXPECT_EQ(passed.exit, 0) << passed.printed();
  ASSERT_FALSE(write_bytes(root / "tests/golden/live/list_empty.stdout", "edited\n"));
  const SuiteRun failed = run_copy();
  EXPECT_EQ(failed.exit, 101);
  // The right side is the golden content: these bytes spell the word edited and a line break, so
  // the suite read the edited copy and not the files of the build tree.
  EXPECT_NE(failed.printed().find(" right: [101, 100, 105, 116, 101, 100, 10]"), std::string::npos)
      << failed.printed();
}

// Sandbox homes go into a test driver's temporary directory rather than
// TMPDIR, and none is left.
TEST(SuiteRun, SandboxesGoIntoTheDriversTemporaryDirectory) {
  const ScopedTempDir driver_temp;
  const ScopedTempDir bin;
  const auto homes = bin.path() / "homes";
  // The tool is started afresh for each case, so the script appends its home rather than
  // overwriting the file.
  const std::string tool =
      write_fake_lark(bin.path(), "printf '%s\\n' \"$HOME\" >> '" + homes.native() + "'");
  const SuiteRun run =
      run_against(tool, {"--skip", "pick_spec"}, {{"TEST_TMPDIR", driver_temp.path().native()}});
  EXPECT_EQ(run.exit, 0) << run.printed();
  std::error_code error;
  std::istringstream lines(read_bytes(homes, error));
  std::size_t count = 0;
  for (std::string home; std::getline(lines, home); ++count) {
    // Each home must lie directly in the driver's directory, not somewhere deeper or elsewhere.
    EXPECT_EQ(std::filesystem::path(home).parent_path(), driver_temp.path()) << home;
  }
  // Ten command cases give ten lines. The count also keeps the loop from passing on an empty
  // record.
  EXPECT_EQ(count, 10u);
  EXPECT_TRUE(entries_of(driver_temp.path()).empty()) << "a sandbox outlived the run";
}

}  // namespace
}  // namespace golden_live
