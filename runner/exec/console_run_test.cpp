/*
 * Runs `run_console` on a registry of one passing and one failing case, with the report going to a
 * string, and checks `report_config` on its own. The tests cover what stops a run before it
 * prints, which worker count wins, and how the report reads. The fixture clears the process
 * settings first, and a test that needs one lays its own scope on top.
 */
#include "runner/exec/console_run.hpp"

#include <gtest/gtest.h>

#include <system_error>

#include "runner/check.hpp"
#include "runner/exec/pass_fail_registry_test.hpp"
#include "runner/exec/run_loop.hpp"
#include "runner/report/file_output_test.hpp"
#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

using testing::kPassFailRegistry;
using testing::worker_count_setting;

class RunConsoleTest : public ::testing::Test {
 protected:
  // No setting of the environment the tests run in reaches these runs.
  ScopedProcessSettings no_settings_{fixed_settings({})};
  // Fresh defaults for each test; `worker_threads` is unset, so the setting decides unless a test
  // fills it in.
  RunOptions options;
  testing::StringOutput output{false};
};

TEST_F(RunConsoleTest, ABadWorkerCountSettingStopsBeforeAnyReportLine) {
  for (const char* value : {"0", "-2", "many", ""}) {
    // Scoped to one pass of the loop, so each value is tried by itself.
    const ScopedProcessSettings threads = worker_count_setting(value);
    try {
      run_console(options, kPassFailRegistry, output);
      ADD_FAILURE() << "ran with RUNNER_THREADS=" << value;
    } catch (const RunStop& stop) {
      EXPECT_EQ(std::string(stop.what()),
                "RUNNER_THREADS is `" + std::string(value) + "`, should be a positive integer.");
    }
    // The worker count is resolved before a formatter exists, so not even the report's head may
    // appear.
    EXPECT_EQ(output.take(), "") << value;
  }
}

TEST_F(RunConsoleTest, TheCommandLineWorkerCountWinsOverTheSetting) {
  // This value would throw if it were read, so a successful run shows that the command line's
  // count was taken first.
  const ScopedProcessSettings threads = worker_count_setting("0");
  options.worker_threads = 1;
  // Leaves out `b_fail`, whose failure would make `succeeded` false.
  options.filters = {"a_pass"};
  EXPECT_TRUE(run_console(options, kPassFailRegistry, output).succeeded);
  // One worker: the case line head is written when the case starts.
  EXPECT_NE(output.take().find("test a_pass ... ok\n"), std::string::npos);
}

TEST_F(RunConsoleTest, ReportsTheRunAndAnswersWhetherItSucceeded) {
  options.worker_threads = 2;
  const RunStatus status = run_console(options, kPassFailRegistry, output);
  EXPECT_FALSE(status.succeeded);
  EXPECT_FALSE(status.threads_left_running);
  const std::string text = output.take();
  // `rfind` from position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(text.rfind("\nrunning 2 tests\n", 0), 0u) << text;
  // Stops at the bracket because the thread id after it differs from run to run.
  EXPECT_NE(text.find("---- b_fail stdout ----\n\nthread 'b_fail' ("), std::string::npos) << text;
  EXPECT_NE(text.find("broken on purpose\n"), std::string::npos) << text;
  EXPECT_NE(text.find("test result: FAILED. 1 passed; 1 failed;"), std::string::npos) << text;
}

TEST_F(RunConsoleTest, ALogThatCannotBeCreatedIsAnIoErrorBeforeTheRunStarts) {
  options.worker_threads = 1;
  // The missing directory makes creating the log fail, which happens ahead of `run_cases`; hence
  // the empty output below.
  options.logfile = "/nonexistent-directory/run.log";
  try {
    run_console(options, kPassFailRegistry, output);
    ADD_FAILURE() << "ran without its log";
  } catch (const std::system_error& error) {
    EXPECT_EQ(os_error_text(error.code()), test::missing_directory_error_text());
  }
  EXPECT_EQ(output.take(), "");
}

TEST(ReportConfig, CarriesWhatTheOptionsAndTheConsoleAsk) {
  CaseDescriptor bench = testing::make_case("a_long_benchmark", &testing::passing);
  // Having `bench` set is what makes the case count for the name width; its name has 16
  // characters, the width expected below.
  bench.bench = [](Bencher&) {};
  const std::vector<CaseDescriptor> registry = {testing::make_case("a", &testing::passing), bench};
  RunOptions options;
  options.format = ReportFormat::terse;
  options.show_output = true;
  options.time_limits = TimeLimits{.enforce = true};
  EXPECT_EQ(report_config(options, registry, true, 2),
            (ReportConfig{.format = ReportFormat::terse,
                          .use_color = true,
                          .several_workers = true,
                          .name_width = 16,
                          .show_output = true,
                          .time_limits = TimeLimits{.enforce = true}}));
  // One worker and default options must change nothing, which also needs a registry without
  // benchmarks, for a name width of 0.
  EXPECT_EQ(report_config(RunOptions{}, kPassFailRegistry, false, 1), ReportConfig{});
}

}  // namespace
}  // namespace runner
