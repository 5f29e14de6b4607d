// The suite end to end on every platform it is built for, against the
// compiled fake tool and the build's own: the listing and a failure's text
// are those approved on Linux, the tool gets the sandbox environment and
// settings file, and a missing tool fails every case at its start. (No run
// leaves a sandbox behind: run_suite checks it.)

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "runner/check.hpp"
#include "test_support/approval.hpp"
#include "test_support/golden_case_names.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tool_run.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::built_program;
using test_support::run_suite;
using test_support::ScopedTempDir;
using test_support::Settings;
using test_support::SuiteRun;

std::string fake_lark() {
  return text::path_text(built_program(FAKE_LARK_EXECUTABLE));
}

// What varies from run to run and from platform to platform: times, thread
// ids, source columns.
std::string scrub(std::string text) {
  static const std::vector<::test_support::ScrubRule> kRules = {
      {std::regex(R"(finished in [0-9]+\.[0-9]+s)"), "finished in <time>s"},
      {std::regex(R"(\(([0-9]+)\) panicked)"), "(<tid>) panicked"},
      {std::regex(R"(tests/golden_live\.cpp:[0-9]+:[0-9]+)"), "tests/golden_live.cpp:<line>:<col>"},
  };
  return ::test_support::scrub(std::move(text), kRules);
}

// The approved files are shared with the shell-script fakes of the Linux
// tests: the same report, whatever the platform and the fake.
void approve(const std::string& name, const SuiteRun& run) {
  ::test_support::expect_approved(
      text::path_from_text(build_config::kProjectRoot) / "tests/golden_live/approved", name,
      scrub("[exit " + std::to_string(run.exit) + "]\n" + run.output + "[stderr]\n" + run.errors));
}

TEST(SuitePlatformApproval, TheListingIsTheSameOnEveryPlatform) {
  approve("suite_listing", run_suite({"--list"}, {}));
}

TEST(SuitePlatformApproval, EveryCommandCasePassesAgainstTheCompiledFake) {
  approve("every_command_case_passing", run_suite({"--test-threads", "1", "--skip", "pick_spec"},
                                                  {{"LARK_BINARY", fake_lark()}}));
}

// A wrong `live list` output: the same diff and failure text as on Linux.
TEST(SuitePlatformApproval, AChangedListOutputFailsWithTheSameTextOnEveryPlatform) {
  approve("list_output_changed",
          run_suite({"--test-threads", "1", "--skip", "pick_spec"},
                    {{"LARK_BINARY", fake_lark()}, {"FAKE_LARK_MODE", "changed_list"}}));
}

// One value per "NAME=value" line of the fake's record.
std::map<std::string, std::string> record_of(const std::filesystem::path& file) {
  std::error_code error;
  std::istringstream lines(read_bytes(file, error));
  EXPECT_FALSE(error) << error.message();
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

TEST(SuiteOnEveryPlatform, TheToolGetsTheSandboxEnvironmentAndSettingsFile) {
  const ScopedTempDir records;
  const std::filesystem::path record = records.path() / "record";
  const std::string tool = fake_lark();
  const SuiteRun run =
      run_suite({"golden_list_empty", "--exact"},
                {{"LARK_BINARY", tool}, {"FAKE_LARK_RECORD", text::path_text(record)}});
  EXPECT_EQ(run.exit, 0) << run.output << run.errors;
  const auto values = record_of(record);
  const std::string home = values.at("HOME");
  const std::filesystem::path home_path = text::path_from_text(home);
  EXPECT_EQ(home_path.parent_path(), run.temp_dir) << home;
  EXPECT_TRUE(
      std::regex_match(text::path_text(home_path.filename()), std::regex(R"(\.tmp[A-Za-z0-9]{6})")))
      << home;
  EXPECT_EQ(values.at("USERPROFILE"), home);
  EXPECT_EQ(values.at("QZT_HOME"),
            home + static_cast<char>(std::filesystem::path::preferred_separator) + ".qzt");
  std::string slashed = tool;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(values.at("settings"),
            R"({"env":{"LARK":")" + slashed + R"(","LIVE":")" + slashed + R"( live"},"hooks":{}})");
  EXPECT_EQ(values.at("args"), "<live><list>");
}

TEST(SuiteOnEveryPlatform, AMissingToolFailsEveryCaseAtItsStartWithCodeTwoNotFound) {
  const ScopedTempDir bin;
  const SuiteRun run = run_suite({}, {{"LARK_BINARY", text::path_text(bin.path() / "missing")}});
  EXPECT_EQ(run.exit, 101);
  // A missing file is code 2 on POSIX and on Windows alike; the message is
  // the system's own. (Where the failure block puts the text is the
  // approval tests' concern.)
  const std::string error = runner::debug_description(std::error_code(2, std::system_category()));
  EXPECT_TRUE(error.starts_with("Os { code: 2, kind: NotFound, message: \"")) << error;
  for (const char* start_failure :
       {"failed to run live.sh list", "failed to run live.sh list-psyches",
        "failed to run lark live foobar", "context-save failed", "psyche-download failed",
        "failed to run live.sh psyche-download testid", "failed to run live.sh clear-psyche testid",
        "failed to run live.sh pulse-wait 10", "pick-spec failed", "pick-spec --resolve failed"}) {
    EXPECT_NE(run.output.find("\n" + std::string(start_failure) + ": " + error + "\n"),
              std::string::npos)
        << start_failure;
  }
  std::size_t fork_failures = 0;
  const std::string fork_failure = "\nfork: " + error + "\n";
  for (std::size_t at = run.output.find(fork_failure); at != std::string::npos;
       at = run.output.find(fork_failure, at + 1)) {
    ++fork_failures;
  }
  EXPECT_EQ(fork_failures, 2u);
  EXPECT_NE(run.output.find("0 passed; 15 failed"), std::string::npos) << run.output;
}

TEST(SuiteOnEveryPlatform, AgainstTheBuildsOwnToolAllFifteenCasesPassAndNoSandboxIsLeft) {
  // LARK_BINARY unset: the suite runs the tool the build put beside it.
  const SuiteRun run = run_suite({}, {});
  EXPECT_EQ(run.exit, 0) << run.output << run.errors;
  for (std::string_view name : ::test_support::kGoldenCaseNames)
    EXPECT_NE(run.output.find("test " + std::string(name) + " ... ok\n"), std::string::npos)
        << name;
  EXPECT_NE(run.output.find("test result: ok. 15 passed; 0 failed"), std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace golden_live
