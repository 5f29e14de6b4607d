// The golden_live executable interrupted while its cases run, and with its
// report pipe closed by the reader: no sandbox and no process of the run is
// left, and the exit says what ended it.

#include <gtest/gtest.h>
#include <signal.h>    // kill
#include <sys/wait.h>  // WTERMSIG

#include <chrono>
#include <future>
#include <thread>

#include "test_support/row_name.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/fake_lark.hpp"
#include "tests/golden_live/testing/process_checks.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;
using test_support::entries_of;
using test_support::pids_in;
using test_support::process_gone;
using test_support::run_suite;
using test_support::ScopedTempDir;
using test_support::Settings;
using test_support::SuiteRun;
using test_support::write_fake_lark;

// A tool that notes the suite's pid and its own, starts a helper, and then
// never ends on its own.
constexpr const char* kEndlessPrelude =
    "echo $PPID >> \"$PIDS_DIR/suite\"; sleep 60 & echo $$ $! >> \"$PIDS_DIR/tools\"; wait";

struct Interruption {
  const char* name;
  int signal;
  bool to_group;  // to the suite's process group rather than its pid
  int times = 1;  // sent this often in a row, as a terminal's Ctrl-C under a wrapper arrives
};

const Interruption kInterruptions[] = {
    {"SigintToPid", SIGINT, false},          {"SigtermToPid", SIGTERM, false},
    {"SighupToPid", SIGHUP, false},          {"SigintToGroup", SIGINT, true},
    {"SigtermToGroup", SIGTERM, true},       {"SighupToGroup", SIGHUP, true},
    {"SigintTwiceToGroup", SIGINT, true, 2}, {"SigtermThriceToPid", SIGTERM, false, 3},
};

// Runs the suite on a thread of its own, to be interrupted while it runs; a
// stuck suite fails the test after 60 s instead of hanging it.
std::future<SuiteRun> start_suite(const std::vector<std::string>& arguments,
                                  const Settings& settings) {
  return std::async(std::launch::async, [arguments, settings] {
    return run_suite(arguments, settings, {.time_limit = seconds(60)});
  });
}

class InterruptedRun : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedRun, LeavesNoSandboxNorProcessAndEndsByTheSignal) {
  const ScopedTempDir bin;
  const ScopedTempDir pids;
  const auto tool = write_fake_lark(bin.path(), kEndlessPrelude);
  auto suite = start_suite({"--test-threads", "2", "--skip", "pick_spec"},
                           {{"LARK_BINARY", tool.native()}, {"PIDS_DIR", pids.path().native()}});

  // Two cases are running once both tools have noted themselves.
  const auto give_up = steady_clock::now() + seconds(20);
  while (pids_in(pids.path() / "tools").size() < 4 && steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::vector<pid_t> suite_pids = pids_in(pids.path() / "suite");
  ASSERT_FALSE(suite_pids.empty()) << "no case started";
  const pid_t target = GetParam().to_group ? -suite_pids.front() : suite_pids.front();
  for (int i = 0; i < GetParam().times; ++i) ASSERT_EQ(::kill(target, GetParam().signal), 0);
  const SuiteRun result = suite.get();

  ASSERT_TRUE(WIFSIGNALED(result.wait_status)) << result.printed();
  EXPECT_EQ(WTERMSIG(result.wait_status), GetParam().signal);
  const std::vector<pid_t> tools = pids_in(pids.path() / "tools");
  EXPECT_EQ(tools.size(), 4u);
  for (pid_t pid : tools) EXPECT_TRUE(process_gone(pid, "PIDS_DIR=" + pids.path().native())) << pid;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun, ::testing::ValuesIn(kInterruptions),
                         ::test_support::RowName());

// A driver's time-out ends a shard whose tool hangs: the JUnit document is
// whole, keeps the cases that finished, and names the hung one, as does
// standard error.
TEST(InterruptedRunWithJunitFile, LeavesAWholeDocumentNamingTheCaseThatHung) {
  const ScopedTempDir bin;
  const ScopedTempDir pids;
  const ScopedTempDir out;
  const auto tool = write_fake_lark(
      bin.path(),
      "echo $PPID >> \"$PIDS_DIR/suite\"; echo 1 >> \"$PIDS_DIR/ran\"\n"
      "if [ \"$1\" = pulse-wait ]; then sleep 60 & echo $$ $! >> \"$PIDS_DIR/tools\"; wait; fi");
  const auto xml = out.path() / "test.xml";
  auto suite = start_suite({"--test-threads", "2", "--skip", "pick_spec"},
                           {{"LARK_BINARY", tool.native()},
                            {"PIDS_DIR", pids.path().native()},
                            {"XML_OUTPUT_FILE", xml.native()}});

  // All ten cases started, and all but the hung one had time to be reported.
  const auto give_up = steady_clock::now() + seconds(20);
  while ((pids_in(pids.path() / "tools").empty() || pids_in(pids.path() / "ran").size() < 10) &&
         steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(path_exists(xml)) << "a document is in place before the run ended";
  const std::vector<pid_t> tools = pids_in(pids.path() / "tools");
  ASSERT_FALSE(tools.empty()) << "the hanging case never started";
  ASSERT_EQ(::kill(pids_in(pids.path() / "suite").front(), SIGTERM), 0);
  const SuiteRun result = suite.get();

  ASSERT_TRUE(WIFSIGNALED(result.wait_status)) << result.printed();
  EXPECT_EQ(WTERMSIG(result.wait_status), SIGTERM);
  EXPECT_EQ(result.errors,
            "SIGTERM interrupted the run while this case was running:\n"
            "    golden_pulse_wait_too_short\n");
  EXPECT_EQ(entries_of(out.path()), std::vector<std::string>{"test.xml"})
      << "a temporary file left";
  std::error_code error;
  const std::string document = read_bytes(xml, error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_TRUE(document.starts_with(R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)"))
      << document;
  EXPECT_TRUE(document.ends_with("</testsuites>\n")) << document;
  EXPECT_NE(document.find(R"(failures="1" tests="10")"), std::string::npos) << document;
  EXPECT_NE(document.find(R"(<testcase classname="integration" name="golden_pulse_wait_too_short")"
                          R"( time="0"><failure message="still running when the run was )"
                          R"(interrupted" type="interrupted"/></testcase>)"),
            std::string::npos)
      << document;
  EXPECT_NE(
      document.find(R"(<testcase classname="integration" name="golden_list_empty" time="0"/>)"),
      std::string::npos)
      << document;
  // The runner's own schema of what its JUnit document holds.
  ToolCommand xmllint("xmllint");
  xmllint.arg("--noout").arg("--schema");
  xmllint.arg(std::string(build_config::kProjectRoot) + "/runner/report/junit_report.xsd");
  xmllint.arg(xml.native());
  const RunResult lint = run_captured(xmllint, error);
  ASSERT_FALSE(error) << "xmllint: " << error.message();
  EXPECT_EQ(exit_code(lint), 0) << lint.stderr_bytes;
  for (pid_t pid : tools) EXPECT_TRUE(process_gone(pid, "PIDS_DIR=" + pids.path().native())) << pid;
}

// A case whose tool hangs runs past RUNNER_CASE_TIMEOUT: it fails alone,
// its tool's processes are ended and its sandbox removed (run_suite fails
// the test for a sandbox left), and the run ends by itself.
TEST(HungCase, EndsItsToolAndRemovesItsSandboxWhileTheRunGoesOn) {
  const ScopedTempDir bin;
  const ScopedTempDir pids;
  const auto tool = write_fake_lark(
      bin.path(),
      "if [ \"$1\" = pulse-wait ]; then sleep 60 & echo $$ $! >> \"$PIDS_DIR/tools\"; wait; fi");
  const SuiteRun result =
      run_suite({"--test-threads", "2", "--skip", "pick_spec"}, {{"LARK_BINARY", tool.native()},
                                                                 {"PIDS_DIR", pids.path().native()},
                                                                 {"RUNNER_CASE_TIMEOUT", "1"}});

  EXPECT_EQ(result.exit, 101) << result.printed();
  EXPECT_NE(result.output.find("test golden_pulse_wait_too_short ... FAILED\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("note: timed out: still running after 1 s (RUNNER_CASE_TIMEOUT)"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("9 passed; 1 failed;"), std::string::npos) << result.output;
  const std::vector<pid_t> tools = pids_in(pids.path() / "tools");
  ASSERT_FALSE(tools.empty()) << "the hanging case never started";
  for (pid_t pid : tools) EXPECT_TRUE(process_gone(pid, "PIDS_DIR=" + pids.path().native())) << pid;
}

TEST(ClosedReportPipe, EndsTheRunWithTheIoErrorAndLeavesNothing) {
  const ScopedTempDir bin;
  const ScopedTempDir pids;
  const auto tool = write_fake_lark(
      bin.path(), "sleep 30 & echo $$ $! >> \"$PIDS_DIR/tools\"; sleep 0.3; kill $!");
  // bash for PIPESTATUS: the suite's own status, not head's.
  const SuiteRun result =
      run_suite({"--test-threads", "2", "--skip", "pick_spec"},
                {{"LARK_BINARY", tool.native()}, {"PIDS_DIR", pids.path().native()}},
                {.wrapper = {"/bin/bash", "-c",
                             "\"$0\" \"$@\" | head -3 >/dev/null; echo \"${PIPESTATUS[0]}\""},
                 .time_limit = seconds(60)});

  EXPECT_EQ(result.output, "101\n") << result.errors;
  EXPECT_EQ(result.errors,
            "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: "
            "\"Broken pipe\" }\n");
  const std::vector<pid_t> tools = pids_in(pids.path() / "tools");
  EXPECT_FALSE(tools.empty());
  for (pid_t pid : tools) EXPECT_TRUE(process_gone(pid, "PIDS_DIR=" + pids.path().native())) << pid;
}

}  // namespace
}  // namespace golden_live
