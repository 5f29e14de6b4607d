// A case that ends its thread on POSIX: the thread library unwinds it.

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "runner/exec/case_thread.hpp"
#include "runner/exec/thread_facts_test.hpp"

namespace runner {
namespace {

constexpr std::size_t kStack = 2 * 1024 * 1024;

CaseThread spawned(std::string_view name, std::function<void()> body) {
  std::error_code error;
  CaseThread thread = CaseThread::spawn(name, kStack, std::move(body), error);
  EXPECT_FALSE(error) << error.message();
  return thread;
}

// The thread it ran on is gone: it counts as an abnormal end, and the cases
// after it still run, each on a live thread.
TEST(CaseThreadPosix, ACaseThatEndsItsThreadEndsAbnormallyAndLaterCasesStillRun) {
  for (int round = 0; round < 3; ++round) {
    CaseThread ending = spawned("ending", [] { pthread_exit(nullptr); });
    EXPECT_TRUE(ending.join()) << round;
    std::string os_name;
    CaseThread next = spawned("after_ending", [&] { os_name = test::os_thread_name(); });
    EXPECT_FALSE(next.join()) << round;
    EXPECT_EQ(os_name, "after_ending") << round;
  }
}

}  // namespace
}  // namespace runner
