// The golden_live executable run end to end against fake tools: what a
// failing case prints, the exit status, and that no sandbox outlives a run.

#include <gtest/gtest.h>

#include "tests/golden_live/fake_lark.hpp"
#include "tests/golden_live/process.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;
using test_support::write_fake_lark;

struct SuiteRun {
  std::int32_t exit = 0;
  std::string output;
};

// Runs the suite with `tool` as LARK_BINARY and a temporary directory of its
// own, which must be empty again afterwards.
SuiteRun run_suite(const std::string& tool, std::vector<std::string> arguments) {
  // Stays in scope until the return, so the check below sees what the suite itself left behind
  // before the destructor clears it.
  const ScopedTempDir temp;
  ToolCommand command(GOLDEN_LIVE_EXECUTABLE);
  for (const std::string& argument : arguments) command.arg(argument);
  // RUNNER_NOCAPTURE is given a fixed value so that one set in the caller's environment does not
  // decide what the output checks see.
  command.env("LARK_BINARY", tool).env("TMPDIR", temp.path().native()).env("RUNNER_NOCAPTURE", "0");
  std::error_code error;
  const RunResult result = run_captured(command, error);
  EXPECT_FALSE(error) << error.message();
  EXPECT_TRUE(entries_of(temp.path()).empty()) << "a sandbox outlived the run";
  // Standard output comes first and standard error after it, so a search covers both streams but
  // tells nothing about their relative order in time.
  return {exit_code(result), result.stdout_bytes + result.stderr_bytes};
}

// The fake tool ends `list` with status 1 where the golden file has 0, so the case prints left 1
// (the tool) and right 0 (the golden code), and the suite ends with 101.
TEST(SuiteRun, AnotherExitCodeFailsTheCaseWithTheThreeEqualityLines) {
  const ScopedTempDir bin;
  const auto tool = write_fake_lark(bin.path(), "[ \"$1\" = list ] && exit 1");
  const SuiteRun run = run_suite(tool, {"golden_list_empty", "--exact"});
  EXPECT_EQ(run.exit, 101);
  EXPECT_NE(run.output.find("panicked at tests/golden_live.cpp:"), std::string::npos) << run.output;
  // The leading newline pins the assertion to the start of a line, and the exact spacing keeps the
  // colons of left and right aligned.
  EXPECT_NE(run.output.find("\nassertion `left == right` failed: exit code mismatch for "
                            "list_empty\n  left: 1\n right: 0\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("1 failed"), std::string::npos) << run.output;
}

// The exit code matches here, so the run gets as far as comparing bytes. Output is printed as
// decimal bytes: 48, 32 is "0 " at the start, and 115, 13, 10 is "s\r\n" at the end, which makes
// the carriage return visible.
TEST(SuiteRun, OneChangedLineEndingFailsAtTheGoldenStdoutCheck) {
  const ScopedTempDir bin;
  const auto tool = write_fake_lark(
      bin.path(), "[ \"$1\" = list ] && { printf '0 online live agents\\r\\n'; exit 0; }");
  const SuiteRun run = run_suite(tool, {"golden_list_empty", "--exact"});
  EXPECT_EQ(run.exit, 101);
  EXPECT_NE(run.output.find("\nassertion `left == right` failed\n  left: [48, 32, "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("115, 13, 10]\n right: [48, 32, "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("D-10 hint"), std::string::npos) << run.output;
}

TEST(SuiteRun, AMissingToolFailsEveryCaseWithItsStartFailure) {
  const SuiteRun run = run_suite("/nonexistent", {});
  EXPECT_EQ(run.exit, 101);
  // Code 2 is ENOENT. Because this text directly follows each message, "failed to run live.sh
  // list" cannot be satisfied by the "list-psyches" line.
  const std::string error =
      ": Os { code: 2, kind: NotFound, message: \"No such file or directory\" }\n";
  for (const char* start_failure :
       {"failed to run live.sh list", "failed to run live.sh list-psyches",
        "failed to run lark live foobar", "context-save failed", "psyche-download failed",
        "failed to run live.sh psyche-download testid", "failed to run live.sh clear-psyche testid",
        "failed to run live.sh pulse-wait 10", "pick-spec failed", "pick-spec --resolve failed"}) {
    EXPECT_NE(run.output.find(":\n" + std::string(start_failure) + error), std::string::npos)
        << start_failure;
  }
  // Two cases share the message "fork", so a single find would pass with only one of them; each
  // search resumes one character past the last match to count both.
  std::size_t fork_failures = 0;
  for (std::size_t at = run.output.find(":\nfork" + error); at != std::string::npos;
       at = run.output.find(":\nfork" + error, at + 1)) {
    ++fork_failures;
  }
  EXPECT_EQ(fork_failures, 2u);
  // The ten messages and two forks account for 12 failures; the total of 15 covers the remaining
  // cases.
  EXPECT_NE(run.output.find("15 failed"), std::string::npos) << run.output;
}

TEST(SuiteRun, TheCommandCasesPassAgainstAToolThatKeepsTheContract) {
  const ScopedTempDir bin;
  // Without a filter 15 cases run; skipping names with pick_spec leaves the 10 expected below.
  const SuiteRun run = run_suite(write_fake_lark(bin.path()), {"--skip", "pick_spec"});
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_NE(run.output.find("10 passed; 0 failed"), std::string::npos) << run.output;
}

// The tool leaves symbolic links to a directory and to a file inside its sandbox. Removing the
// sandbox must delete the links themselves; following one would remove entries from `outside`.
TEST(SuiteRun, LinksAToolPlantsToAnOutsideDirectoryLeaveItsContentIntact) {
  const ScopedTempDir bin;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  std::filesystem::create_directory(outside.path() / "nested");
  ASSERT_FALSE(write_bytes(outside.path() / "nested" / "deeper", "keep too"));
  const std::string target = outside.path().native();
  const auto tool = write_fake_lark(
      bin.path(), "ln -s '" + target + "' \"$HOME/escape\"; mkdir -p \"$QZT_HOME/x\"; ln -s '" +
                      target + "' \"$QZT_HOME/x/escape\"; ln -s '" + target +
                      "/precious' \"$HOME/file_link\"");
  const SuiteRun run = run_suite(tool, {"--skip", "pick_spec"});
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_EQ(entries_of(outside.path()), (std::vector<std::string>{"nested", "precious"}));
  // Looks one level down as well, since a removal that went through a link could empty `nested`
  // and still leave the directory in place.
  EXPECT_EQ(entries_of(outside.path() / "nested"), std::vector<std::string>{"deeper"});
}

}  // namespace
}  // namespace golden_live
