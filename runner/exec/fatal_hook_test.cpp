#include "runner/exec/fatal_hook.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace runner {
namespace {

struct Death {
  std::string out;
  std::string err;
  test_support::ChildResult ending;
};

using test_support::read_file;

Death run_fixture(const std::string& how) {
  const test_support::ScopedTempDir directory("fatal_hook");
  std::vector<std::string> environment = test_support::inherited_environment();
  // Sanitizer runtimes keep SIGSEGV to themselves unless told otherwise.
  environment.push_back("ASAN_OPTIONS=handle_segv=0");
  environment.push_back("TSAN_OPTIONS=handle_segv=0");
  const int status = test_support::run_to_files({FATAL_HOOK_FIXTURE, how}, environment,
                                                directory.file("out"), directory.file("err"));
  return {read_file(directory.file("out")), read_file(directory.file("err")), {status, ""}};
}

TEST(FatalHook, ACaseDyingUncatchablyLeavesItsCapturedOutputOnStandardOutput) {
  for (const char* how : {"abort", "terminate", "segv"}) {
    const Death death = run_fixture(how);
    // Nothing precedes the captured output, and the report stays out of it.
    EXPECT_EQ(death.out, "runner line\nprinted before dying\nand through cout\n")
        << how << ", standard error: " << death.err;
    // The failure then takes its usual course: the process dies.
    EXPECT_FALSE(death.ending.exited_with(0)) << how << ": " << death.ending.ending();
  }
}

TEST(FatalHook, TheFailuresOwnReportStillReachesStandardError) {
  const Death death = run_fixture("terminate");
  EXPECT_NE(death.err.find("terminate called without an active exception"), std::string::npos)
      << death.err;
}

// The disposition of SIGABRT, read without changing it for good.
void (*abort_handler())(int) {
  void (*const current)(int) = std::signal(SIGABRT, SIG_DFL);
  std::signal(SIGABRT, current);
  return current;
}

TEST(FatalHook, RemovalRestoresThePreviousHandlers) {
  const std::terminate_handler terminate_before = std::get_terminate();
  void (*const abort_before)(int) = abort_handler();
  {
    FatalHook hook;
    EXPECT_NE(std::get_terminate(), terminate_before);
  }
  EXPECT_EQ(std::get_terminate(), terminate_before);
  EXPECT_EQ(abort_handler(), abort_before);
}

}  // namespace
}  // namespace runner
