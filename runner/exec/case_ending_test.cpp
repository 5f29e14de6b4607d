// Runs of case_ending_fixture: what a hung case's report holds, that the run
// goes on and ends by itself, and what a bad setting gets; what a crash while
// other cases run leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/exec/frame_names.hpp"
#include "test_support/ci.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace {

namespace fs = std::filesystem;

struct FixtureRun {
  test_support::ChildResult ending;
  std::string out;
  std::string err;
  std::string xml;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CaseEndingTest : public ::testing::Test {
 protected:
  FixtureRun run(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& settings) {
    std::vector<std::string> argv{CASE_ENDING_FIXTURE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = test_support::inherited_environment();
    for (const char* name : {"RUNNER_CASE_TIMEOUT=", "TEST_TIMEOUT=", "XML_OUTPUT_FILE=",
                             "TEST_PREMATURE_EXIT_FILE=", "ASAN_OPTIONS=", "TSAN_OPTIONS="}) {
      std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
    }
    environment.push_back("XML_OUTPUT_FILE=" + xml_path().string());
    environment.push_back("HUNG_FIXTURE_MARK=" + mark_path().string());
    environment.push_back("TEST_PREMATURE_EXIT_FILE=" + premature_path().string());
    // Sanitizer runtimes keep SIGSEGV to themselves unless told otherwise.
    environment.push_back("ASAN_OPTIONS=handle_segv=0");
    environment.push_back("TSAN_OPTIONS=handle_segv=0");
    environment.insert(environment.end(), settings.begin(), settings.end());
    FixtureRun result;
    result.ending.wait_status = test_support::run_to_files(
        argv, environment, directory_.file("out"), directory_.file("err"));
    result.out = read_file(directory_.file("out"));
    result.err = read_file(directory_.file("err"));
    result.xml = read_file(xml_path());
    return result;
  }

  fs::path xml_path() const { return directory_.file("report.xml"); }
  fs::path mark_path() const { return directory_.file("mark"); }
  fs::path premature_path() const { return directory_.file("premature"); }

  std::vector<std::string> directory_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Valid against the runner's JUnit schema as xmllint reads it, where
  // there is xmllint; Windows has no shell to run it (the document is the
  // same code's on both).
  void expect_valid_xml() {
    if (!test_support::has_posix_shell()) return;
    if (!test_support::run_shell("command -v xmllint >/dev/null 2>&1").exited_with(0)) {
      SKIP_OR_FAIL_UNDER_CI("xmllint is not installed: the document is not checked");
    }
    const test_support::ChildResult lint = test_support::run_shell(
        "xmllint --noout --schema " + test_support::shell_word(JUNIT_SCHEMA_PATH) + " " +
        test_support::shell_word(xml_path().string()) + " 2>&1");
    EXPECT_TRUE(lint.exited_with(0)) << lint.output;
  }

  test_support::ScopedTempDir directory_{"case_ending"};
};

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The hung function is named where the build names frames (libdw; the
// Windows build promises module offsets only).
bool names_the_hung_function(const std::string& text) {
  return !runner::frame_names_have_lines() || holds(text, "spin_in_a_named_function");
}

const std::string kHungNote = "timed out: still running after 0.5 s (RUNNER_CASE_TIMEOUT)";

TEST_F(CaseEndingTest, AHungCaseFailsWithItsStackWhileTheOthersRunOn) {
  const FixtureRun result = run({"--test-threads", "2", "a_passes", "b_loops_forever", "c_passes",
                                 "d_waits_for_its_cancellation", "e_passes"},
                                {"RUNNER_CASE_TIMEOUT=0.5"});
  EXPECT_TRUE(result.ending.exited_with(101)) << result.ending.ending() << "\n" << result.err;
  EXPECT_TRUE(holds(result.out, "test b_loops_forever ... FAILED\n")) << result.out;
  for (const char* passed : {"a_passes", "c_passes_after_a_moment", "e_passes"}) {
    EXPECT_TRUE(holds(result.out, "test " + std::string(passed) + " ... ok\n")) << result.out;
  }
  // The failures section: what it printed, the limit and where it was.
  EXPECT_TRUE(holds(result.out, "started looping\n\ncase 'b_loops_forever' " + kHungNote +
                                    "; its thread's stack at that moment:\nstack backtrace:\n"))
      << result.out;
  EXPECT_TRUE(names_the_hung_function(result.out)) << result.out;
  EXPECT_TRUE(holds(result.out, "note: " + kHungNote)) << result.out;
  EXPECT_TRUE(holds(result.out, "3 passed; 2 failed;")) << result.out;
  // The case that watched its cancellation was told, and returned.
  EXPECT_EQ(read_file(mark_path()), "cancelled");

  EXPECT_TRUE(holds(result.xml, R"(failures="2" tests="5")")) << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(name="b_loops_forever" time="0"><failure message=")" +
                                    kHungNote + R"(" type="assert"/><system-out>)"))
      << result.xml;
  EXPECT_TRUE(names_the_hung_function(result.xml)) << result.xml;
  for (const char* passed : {"a_passes", "c_passes_after_a_moment", "e_passes"}) {
    EXPECT_TRUE(holds(result.xml, R"(name=")" + std::string(passed) + R"(" time="0"/>)"))
        << result.xml;
  }
  expect_valid_xml();
}

TEST_F(CaseEndingTest, WithOneWorkerTheCasesAfterAHungOneStillRun) {
  const FixtureRun result = run({"--test-threads", "1", "--format", "json", "-Zunstable-options",
                                 "b_loops_forever", "c_passes", "e_passes"},
                                {"RUNNER_CASE_TIMEOUT=0.5", "RUNNER_UNSTABLE=1"});
  EXPECT_TRUE(result.ending.exited_with(101)) << result.ending.ending() << "\n" << result.err;
  EXPECT_TRUE(
      holds(result.out, R"({ "type": "test", "name": "b_loops_forever", "event": "failed", )"
                        R"("stdout": "started looping\n\ncase 'b_loops_forever' )" +
                            kHungNote))
      << result.out;
  EXPECT_TRUE(holds(result.out, R"("message": ")" + kHungNote + R"(" })")) << result.out;
  EXPECT_TRUE(
      holds(result.out, R"({ "type": "test", "name": "c_passes_after_a_moment", "event": "ok" })"))
      << result.out;
  EXPECT_TRUE(holds(result.out, R"({ "type": "test", "name": "e_passes", "event": "ok" })"))
      << result.out;
  EXPECT_TRUE(holds(result.out, R"("passed": 2, "failed": 1,)")) << result.out;
}

// Retries are for cases that fail by themselves: a hung case is reported
// once, its thread still running, and never started again.
TEST_F(CaseEndingTest, AHungCaseIsNeverRunAgain) {
  const FixtureRun result = run({"--test-threads", "2", "a_passes", "b_loops_forever"},
                                {"RUNNER_CASE_TIMEOUT=0.5", "RUNNER_RETRIES=2"});
  EXPECT_TRUE(result.ending.exited_with(101)) << result.ending.ending() << "\n" << result.err;
  EXPECT_TRUE(holds(result.out, "test b_loops_forever ... FAILED\n")) << result.out;
  EXPECT_TRUE(holds(result.out, "1 passed; 1 failed;")) << result.out;
  EXPECT_FALSE(holds(result.xml, "rerunFailure")) << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(<failure message=")" + kHungNote + R"(" type="assert"/>)"))
      << result.xml;
}

TEST_F(CaseEndingTest, ADriversTimeoutGivesTheRunADeadlineBeforeIt) {
  // TEST_TIMEOUT=2: the run's deadline comes 1 s after its start.
  const FixtureRun result =
      run({"--test-threads", "2", "a_passes", "b_loops_forever"}, {"TEST_TIMEOUT=2"});
  EXPECT_TRUE(result.ending.exited_with(101)) << result.ending.ending() << "\n" << result.err;
  const std::string note =
      "timed out: still running at the run's deadline, 1 s after it started (TEST_TIMEOUT is 2 s)";
  EXPECT_TRUE(holds(result.xml, R"(failures="1" tests="2")")) << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(<failure message=")" + note + R"(" type="assert"/>)"))
      << result.xml;
  EXPECT_TRUE(names_the_hung_function(result.xml)) << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(name="a_passes" time="0"/>)")) << result.xml;
  expect_valid_xml();
}

TEST_F(CaseEndingTest, ABadSettingStopsTheRunBeforeAnyCase) {
  struct Row {
    std::string setting;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"RUNNER_CASE_TIMEOUT=0",
       "error: RUNNER_CASE_TIMEOUT is `0`, should be a positive number of seconds.\n"},
      {"RUNNER_CASE_TIMEOUT=-1",
       "error: RUNNER_CASE_TIMEOUT is `-1`, should be a positive number of seconds.\n"},
      {"RUNNER_CASE_TIMEOUT=2s",
       "error: RUNNER_CASE_TIMEOUT is `2s`, should be a positive number of seconds.\n"},
      {"RUNNER_CASE_TIMEOUT=",
       "error: RUNNER_CASE_TIMEOUT is ``, should be a positive number of seconds.\n"},
      {"TEST_TIMEOUT=1.5",
       "error: TEST_TIMEOUT is `1.5`, should be a positive whole number of seconds.\n"},
  };
  for (const Row& row : rows) {
    const FixtureRun result = run({"a_passes"}, {row.setting});
    EXPECT_TRUE(result.ending.exited_with(101)) << row.setting << ": " << result.ending.ending();
    EXPECT_EQ(result.err, row.message) << row.setting;
    EXPECT_EQ(result.out, "") << row.setting;
  }
}

// A case writes through a null pointer while two others run: the case and
// the signal are named with the stack, the report file is whole, and the
// process ends as the signal ends it, leaving the premature-exit file.
TEST_F(CaseEndingTest, ACrashNamesItsCaseAndStillLeavesAWholeReport) {
  {
    std::ofstream earlier(xml_path(), std::ios::binary);
    earlier << "an earlier run's report";
  }
  const FixtureRun result =
      run({"--test-threads", "3", "a_passes", "f_writes_through", "g_runs_for_a_while"}, {});
  const std::string ending = result.ending.ending();
  EXPECT_TRUE(ending == "killed by signal 11" || ending == "exit status -1073741819")
      << ending << "\n"
      << result.err;
  // Nothing follows the crashed case's own output on standard output.
  EXPECT_TRUE(result.out.ends_with("about to write through a null pointer\n")) << result.out;
  EXPECT_TRUE(result.err.starts_with("case 'f_writes_through_a_null_pointer' crashed: "))
      << result.err;
  EXPECT_TRUE(holds(result.err, "stack backtrace:\n")) << result.err;
  EXPECT_TRUE(fs::exists(premature_path()));

  EXPECT_TRUE(holds(result.xml, R"(failures="2" tests="3")")) << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(<testcase classname="integration" name="a_passes" time="0"/>)"))
      << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(name="f_writes_through_a_null_pointer" time="0"><failure )"
                                R"(message="crashed: )"))
      << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(type="crash"/><system-out><![CDATA[about to write)"))
      << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(name="g_runs_for_a_while" time="0"><failure message="still )"
                                R"(running when the run was interrupted" type="interrupted"/>)"))
      << result.xml;
  EXPECT_EQ(directory_entries(),
            (std::vector<std::string>{"err", "out", "premature", "report.xml"}))
      << "a temporary file was left";
  expect_valid_xml();
}

// A case passes while the crashed case's thread holds the standard streams:
// the pretty report writes nothing more, and the report file is still whole.
TEST_F(CaseEndingTest, ACaseEndingAfterACrashDoesNotHoldUpTheReports) {
  const FixtureRun result =
      run({"--test-threads", "3", "f_writes_through", "h_passes_as_another_crashes"}, {});
  EXPECT_TRUE(result.out.ends_with("about to write through a null pointer\n")) << result.out;
  EXPECT_TRUE(holds(result.err, "stack backtrace:\n")) << result.err;
  EXPECT_TRUE(holds(result.xml, R"(name="f_writes_through_a_null_pointer" time="0"><failure )"))
      << result.xml;
  EXPECT_TRUE(holds(result.xml, R"(name="h_passes_as_another_crashes")")) << result.xml;
  expect_valid_xml();
}

// The reports cannot be completed after a crash: the JUnit document on
// standard output goes into a pipe that is never read, and it is larger than
// the pipe holds. The process still ends by the signal, after the 2 s it
// gives them, leaving the premature-exit file and no report file at all.
TEST_F(CaseEndingTest, ACrashWhoseReportsCannotBeCompletedStillEndsTheProcess) {
  if (!test_support::has_posix_shell()) GTEST_SKIP() << "needs a POSIX shell for the pipe";
  {
    std::ofstream earlier(xml_path(), std::ios::binary);
    earlier << "an earlier run's report";
  }
  const fs::path status = directory_.file("status");
  const std::string fixture =
      "env -u RUNNER_CASE_TIMEOUT -u TEST_TIMEOUT RUNNER_UNSTABLE=1 XML_OUTPUT_FILE=" +
      test_support::shell_word(xml_path().string()) +
      " TEST_PREMATURE_EXIT_FILE=" + test_support::shell_word(premature_path().string()) +
      " ASAN_OPTIONS=handle_segv=0 TSAN_OPTIONS=handle_segv=0 " +
      test_support::shell_word(CASE_ENDING_FIXTURE) +
      " -Zunstable-options --format junit --test-threads 1 e_fails_with f_writes_through 2>" +
      test_support::shell_word(directory_.file("err").string());
  // The reader never reads: it waits for the status (30 s at most, a guard
  // against a fault that would hang the run).
  const std::string reader = "i=0; while [ ! -e " + test_support::shell_word(status.string()) +
                             " ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done";
  const test_support::ChildResult run = test_support::run_shell(
      "(" + fixture + "; echo $? >" + test_support::shell_word(status.string()) + ") | { " +
      reader + "; }");
  ASSERT_TRUE(run.exited_with(0)) << run.ending();
  EXPECT_EQ(read_file(status), "139\n") << "128 + SIGSEGV";
  const std::string err = read_file(directory_.file("err"));
  EXPECT_TRUE(err.starts_with("case 'f_writes_through_a_null_pointer' crashed: SIGSEGV\n")) << err;
  EXPECT_TRUE(fs::exists(premature_path()));
  EXPECT_EQ(directory_entries(), (std::vector<std::string>{"err", "premature", "status"}))
      << "a report file was left";
}

// The JSON stream gets the crashed case's result line.
TEST_F(CaseEndingTest, ACrashedCaseEndsTheJsonStreamFailed) {
  const FixtureRun result = run({"-Zunstable-options", "--format", "json", "--test-threads", "2",
                                 "a_passes", "f_writes_through"},
                                {"RUNNER_UNSTABLE=1"});
  EXPECT_TRUE(holds(result.out, R"({ "type": "test", "name": "f_writes_through_a_null_pointer", )"
                                R"("event": "failed", "stdout": "about to write through a null )"
                                R"(pointer\n\ncase 'f_writes_through_a_null_pointer' crashed: )"))
      << result.out;
  EXPECT_TRUE(holds(result.out, R"(", "message": "crashed: )")) << result.out;
}

}  // namespace
