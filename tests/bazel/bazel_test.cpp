// The suite under a real `bazel test`: three shards that together run every
// case once, Bazel's test filter, a failing tool reported in the shard's
// XML, no sandbox left behind; and the Bazel build listing the same sources
// as the CMake build. Offline, with Debian's bazel-bootstrap 4.2 and
// bazel-rules-java and the stubs in bazel/offline_stubs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/ci.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/tool_command.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;

struct Output {
  std::int32_t exit = -1;
  std::string text;  // standard output, then standard error
};

Output run(ToolCommand command) {
  std::error_code error;
  const RunResult result = run_captured(command, error);
  if (error) return {-1, "cannot start " + command.program() + ": " + error.message()};
  return {exit_code(result), result.stdout_bytes + result.stderr_bytes};
}

bool bazel_installed() {
  return run(ToolCommand("/bin/sh").arg("-c").arg("command -v bazel")).exit == 0;
}

// Where Bazel keeps its servers and outputs: outside the source tree, on a
// path short enough for the server's socket.
std::string output_root() {
  return (fs::temp_directory_path() / "golden_live_bazel").native();
}

// `bazel <command> <flags>` on the project, with its output kept apart and the repositories
// overridden for an offline build.
ToolCommand bazel(std::string_view command, const std::vector<std::string>& flags = {}) {
  const fs::path stubs = fs::path(SOURCE_DIR) / "bazel/offline_stubs";
  ToolCommand tool("bazel");
  // The server goes away on its own soon after the last test.
  tool.arg("--output_user_root=" + output_root()).arg("--max_idle_secs=60");
  tool.arg(command);
  tool.arg("--override_repository=rules_cc=" + (stubs / "rules_cc").native());
  tool.arg("--override_repository=remote_coverage_tools=" +
           (stubs / "remote_coverage_tools").native());
  tool.arg("--override_repository=rules_java=/usr/share/bazel/rules/java");
  for (const std::string& flag : flags) tool.arg(flag);
  tool.current_dir(SOURCE_DIR);
  return tool;
}

class BazelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BAZEL_TESTS_ENABLED) {
      GTEST_SKIP() << "a real bazel test builds the project again; configure with "
                      "-DGOLDEN_LIVE_BAZEL_TESTS=ON to run it";
    }
    if (bazel_installed()) return;
    // CI installs them, so there a missing bazel fails.
    SKIP_OR_FAIL_UNDER_CI(
        "bazel is not installed (apt-get install bazel-bootstrap bazel-rules-java)");
  }
};

// `bazel test` of the suite with `flags`; its three shards' test.xml files,
// and the shards' temporary directories.
struct SuiteUnderBazel {
  Output output;
  std::vector<std::string> shard_xml;
  std::vector<fs::path> shard_temp_dirs;
};

SuiteUnderBazel bazel_test_suite(const fs::path& temp, std::vector<std::string> flags) {
  flags.insert(flags.end(), {"--nocache_test_results", "--symlink_prefix=/",
                             "--test_tmpdir=" + temp.native(), "//tests:golden_live"});
  SuiteUnderBazel suite{run(bazel("test", flags)), {}, {}};
  const Output testlogs = run(bazel("info", {"bazel-testlogs"}));
  const fs::path logs = testlogs.text.substr(0, testlogs.text.find('\n'));
  for (const char* shard : {"shard_1_of_3", "shard_2_of_3", "shard_3_of_3"}) {
    std::error_code error;
    suite.shard_xml.push_back(read_bytes(logs / "tests/golden_live" / shard / "test.xml", error));
    EXPECT_FALSE(error) << shard << ": " << error.message();
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(temp / "_tmp", error)) {
    suite.shard_temp_dirs.push_back(entry.path());
  }
  return suite;
}

std::vector<std::string> testcase_names(const std::string& xml) {
  static const std::regex kTestcase(R"re(<testcase classname="[^"]*" name="([^"]*)")re");
  std::vector<std::string> names;
  for (std::sregex_iterator it(xml.begin(), xml.end(), kTestcase), end; it != end; ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// How often each case ran in all shards together.
std::map<std::string, int> runs_per_case(const SuiteUnderBazel& suite) {
  std::map<std::string, int> runs;
  for (const std::string& xml : suite.shard_xml) {
    for (const std::string& name : testcase_names(xml)) ++runs[name];
  }
  return runs;
}

// The suite's own listing, with `filter`.
std::map<std::string, int> listed_once(const std::string& filter) {
  std::vector<std::string> arguments = {"--list", "-q"};
  if (!filter.empty()) arguments.push_back(filter);
  std::istringstream lines(test_support::run_suite(arguments).output);
  std::map<std::string, int> names;
  for (std::string line; std::getline(lines, line);) names[line.substr(0, line.find(':'))] = 1;
  return names;
}

TEST_F(BazelTest, ThreeShardsRunEveryCaseOnceAndLeaveNoSandbox) {
  ::test_support::ScopedTempDir temp;
  const SuiteUnderBazel suite = bazel_test_suite(temp.path(), {});
  ASSERT_EQ(suite.output.exit, 0) << suite.output.text;
  const std::map<std::string, int> runs = runs_per_case(suite);
  EXPECT_EQ(runs.size(), 15u);
  EXPECT_EQ(runs, listed_once(""));
  for (const std::string& xml : suite.shard_xml) EXPECT_FALSE(testcase_names(xml).empty()) << xml;
  EXPECT_EQ(suite.shard_temp_dirs.size(), 3u);
  for (const fs::path& dir : suite.shard_temp_dirs) {
    EXPECT_TRUE(fs::is_empty(dir)) << dir << " holds what a case left";
  }
}

TEST_F(BazelTest, TheTestFilterRunsOnlyTheCasesItNames) {
  ::test_support::ScopedTempDir temp;
  const SuiteUnderBazel suite = bazel_test_suite(temp.path(), {"--test_filter=pick_spec"});
  ASSERT_EQ(suite.output.exit, 0) << suite.output.text;
  const std::map<std::string, int> runs = runs_per_case(suite);
  EXPECT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs, listed_once("pick_spec"));
}

TEST_F(BazelTest, AFailingToolFailsTheTestWithTheFailureInTheShardsXml) {
  ::test_support::ScopedTempDir temp;
  const fs::path tool = temp.path() / "wrong_lark";
  ASSERT_FALSE(write_bytes(tool, "#!/bin/sh\necho 'wrong output'\n"));
  fs::permissions(tool, fs::perms::owner_all);
  const SuiteUnderBazel suite = bazel_test_suite(
      temp.path(), {"--test_env=LARK_BINARY=" + tool.native(), "--test_filter=golden_list_empty"});
  EXPECT_EQ(suite.output.exit, 3) << "bazel's status for failed tests\n" << suite.output.text;
  std::string all_xml;
  for (const std::string& xml : suite.shard_xml) all_xml += xml;
  // "wrong output" as the bytes the golden comparison shows.
  EXPECT_NE(all_xml.find("assertion `left == right` failed]]>&#xA;<![CDATA[  left: [119, 114, "
                         "111, 110, 103, 32, 111, 117, 116, 112, 117, 116, 10]"),
            std::string::npos)
      << all_xml;
  EXPECT_NE(all_xml.find(R"(name="golden_list_empty" time="0"><failure)"), std::string::npos);
}

TEST_F(BazelTest, BothBuildsCompileTheSameSources) {
  const Output drift = run(ToolCommand("python3")
                               .arg(std::string(SOURCE_DIR) + "/bazel/build_drift.py")
                               .arg(CMAKE_BUILD_DIR)
                               .arg(output_root()));
  EXPECT_EQ(drift.exit, 0) << drift.text;
}

}  // namespace
}  // namespace golden_live
