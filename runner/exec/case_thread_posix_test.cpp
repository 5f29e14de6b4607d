// A case that ends its thread on POSIX: the thread library unwinds it.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, alarm, _exit

#include <string>
#include <vector>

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

thread_local int t_cases_seen = 0;

// Allowed, one thread serves the cases one after another; a stack size no
// other test uses keeps other tests' waiting threads out.
TEST(CaseThreadPosix, AReusedThreadServesTheNextCase) {
  const test::CaseThreadReuse reuse;
  std::vector<int> seen;
  for (int round = 0; round < 3; ++round) {
    std::error_code error;
    CaseThread thread = CaseThread::spawn(
        "reused", kStack + 7 * 4096, [&] { seen.push_back(++t_cases_seen); }, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_FALSE(thread.join());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// The thread it ran on is gone: it counts as an abnormal end, and the cases
// after it still run, each on a live thread.
TEST(CaseThreadPosix, ACaseThatEndsItsThreadEndsAbnormallyAndLaterCasesStillRun) {
  const test::CaseThreadReuse reuse;
  for (int round = 0; round < 3; ++round) {
    CaseThread ending = spawned("ending", [] { pthread_exit(nullptr); });
    EXPECT_TRUE(ending.join()) << round;
    std::string os_name;
    CaseThread next = spawned("after_ending", [&] { os_name = test::os_thread_name(); });
    EXPECT_FALSE(next.join()) << round;
    EXPECT_EQ(os_name, "after_ending") << round;
  }
}

// A forked child has none of the threads that wait for a case in its
// parent: a case it runs gets a thread of its own, not one that is not there.
TEST(CaseThreadPosix, AForkedChildRunsItsCasesOnThreadsOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer cannot start threads in the child of a multi-threaded process";
#endif
  const test::CaseThreadReuse reuse;
  CaseThread before = spawned("before_fork", [] {});
  ASSERT_FALSE(before.join());  // its thread now waits for the next case
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);  // a case handed to a missing thread would never end
    std::error_code error;
    bool ran = false;
    CaseThread in_child = CaseThread::spawn(
        "in_child", kStack, [&] { ran = true; }, error);
    const bool ended_abnormally = !error && in_child.join();
    ::_exit(!error && ran && !ended_abnormally ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace runner
