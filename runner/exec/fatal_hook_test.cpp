#include "runner/exec/fatal_hook.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <exception>
#include <string>

#include "test_support/subprocess.hpp"

namespace runner {
namespace {

struct Death {
  std::string out;
  int status = 0;
};

Death run_fixture(const std::string& how) {
  // Sanitizer runtimes keep SIGSEGV to themselves unless told otherwise.
  const std::string command = "ASAN_OPTIONS=handle_segv=0 TSAN_OPTIONS=handle_segv=0 " +
                              std::string(FATAL_HOOK_FIXTURE) + " " + how + " 2>&1";
  const test_support::ChildResult run = test_support::run_shell(command);
  return {run.output, run.wait_status};
}

TEST(FatalHook, ACaseDyingUncatchablyLeavesItsCapturedOutputOnStandardOutput) {
  for (const char* how : {"abort", "terminate", "segv"}) {
    const Death death = run_fixture(how);
    // Standard error is merged in: nothing precedes the captured output.
    EXPECT_EQ(death.out.rfind("runner line\nprinted before dying\nand through cout\n", 0), 0u)
        << how << ": " << death.out;
    // The failure then takes its usual course: the process dies.
    EXPECT_FALSE(WIFEXITED(death.status) && WEXITSTATUS(death.status) == 0) << how;
  }
}

TEST(FatalHook, TheFailuresOwnReportStillReachesStandardError) {
  const Death death = run_fixture("terminate");
  EXPECT_NE(death.out.find("and through cout\nterminate called without an active exception"),
            std::string::npos)
      << death.out;
}

TEST(FatalHook, RemovalRestoresThePreviousHandlers) {
  const std::terminate_handler before = std::get_terminate();
  struct sigaction previous {};
  sigaction(SIGSEGV, nullptr, &previous);
  {
    FatalHook hook;
    EXPECT_NE(std::get_terminate(), before);
  }
  EXPECT_EQ(std::get_terminate(), before);
  struct sigaction after {};
  sigaction(SIGSEGV, nullptr, &after);
  EXPECT_EQ(after.sa_handler, previous.sa_handler);
}

}  // namespace
}  // namespace runner
