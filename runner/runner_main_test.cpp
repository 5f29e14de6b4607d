#include "runner/runner_main.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "runner/exec/pass_fail_registry_test.hpp"
#include "runner/null_device_test.hpp"
#include "runner/settings.hpp"

namespace runner {
namespace {

using testing::kPassFailRegistry;
using testing::worker_count_setting;

class RunnerMainDeathTest : public ::testing::Test {
 protected:
  // No setting of the environment the tests run in reaches these runs.
  ScopedProcessSettings no_settings_{fixed_settings({})};
};

TEST_F(RunnerMainDeathTest, StopsWithStatus101AndTheMessageOnStandardError) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(runner_main({"prog", "--colour"}, kPassFailRegistry), ::testing::ExitedWithCode(101),
              "^error: Unrecognized option: 'colour'\n$");
  {
    const ScopedProcessSettings threads = worker_count_setting("abc");
    EXPECT_EXIT(runner_main({"prog"}, kPassFailRegistry), ::testing::ExitedWithCode(101),
                "^RUNNER_THREADS is `abc`, should be a positive integer.\n$");
  }
  // The report of these two runs is not looked at here.
  EXPECT_EXIT(
      {
        std::freopen(test::null_device(), "w", stdout);
        runner_main({"prog", "--test-threads=1", "b_fail"}, kPassFailRegistry);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EXIT(
      {
        std::freopen(test::null_device(), "w", stdout);
        runner_main({"prog", "--test-threads=2", "a_pass"}, kPassFailRegistry);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

int g_end_hook_runs = 0;
void note_end() {
  std::fprintf(stderr, "end hook %d\n", ++g_end_hook_runs);
}

// Whichever way the runner ends, the hook runs once, after the report.
TEST_F(RunnerMainDeathTest, AnEndHookRunsOnceWhicheverWayTheRunEnds) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  struct Row {
    std::vector<std::string> arguments;
    int status;
  };
  const Row rows[] = {
      {{"prog", "--colour"}, 101},                    // a usage error
      {{"prog", "--test-threads=1", "b_fail"}, 101},  // a failed case
      {{"prog", "--test-threads=2", "a_pass"}, 0},    // a passing run returns
      {{"prog", "--list"}, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          std::freopen(test::null_device(), "w", stdout);
          at_runner_end(&note_end);
          runner_main(row.arguments, kPassFailRegistry);
          std::exit(0);
        },
        ::testing::ExitedWithCode(row.status), "end hook 1\n$")
        << row.arguments.back();
  }
}

}  // namespace
}  // namespace runner
