#include "runner/exec/case_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "runner/exec/thread_facts_test.hpp"

namespace runner {
namespace {

constexpr std::size_t kStack = 2 * 1024 * 1024;

// A thread the platform does not refuse.
CaseThread spawned(std::string_view name, std::size_t stack_size, std::function<void()> body) {
  std::error_code error;
  CaseThread thread = CaseThread::spawn(name, stack_size, std::move(body), error);
  if (error) {
    ADD_FAILURE() << "spawn refused: " << error.message();
    std::abort();
  }
  return thread;
}

// Linux keeps 15 bytes of a thread's name; Windows keeps it whole.
TEST(CaseThread, CarriesTheCaseNameAsFarAsTheSystemKeepsItAndTheStackSize) {
  std::string os_name;
  std::size_t stack = 0;
  CaseThread thread = spawned("golden_list_psyches_empty", 3 * 1024 * 1024, [&] {
    os_name = test::os_thread_name();
    stack = test::os_thread_stack_size();
  });
  EXPECT_FALSE(thread.join());
  EXPECT_GE(os_name.size(), 15u) << os_name;
  EXPECT_TRUE(std::string_view("golden_list_psyches_empty").starts_with(os_name)) << os_name;
  EXPECT_GE(stack, std::size_t{3 * 1024 * 1024});
}

TEST(CaseThread, JoinTellsWhetherTheBodyEndedAbnormally) {
  CaseThread normal = spawned("normal", kStack, [] {});
  CaseThread throwing = spawned("throwing", kStack, [] { throw 42; });
  EXPECT_FALSE(normal.join());
  EXPECT_TRUE(throwing.join());
}

thread_local int t_cases_seen = 0;

// By default nothing a case leaves in its thread meets a later case.
TEST(CaseThread, EachCaseStartsOnAThreadOfItsOwn) {
  std::vector<int> seen;
  for (int round = 0; round < 3; ++round) {
    CaseThread thread = spawned("fresh", kStack, [&] { seen.push_back(++t_cases_seen); });
    EXPECT_FALSE(thread.join());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
}

// The thread a case ran on may serve the next: each case still sees its
// own name.
TEST(CaseThread, CasesOneAfterAnotherEachCarryTheirOwnName) {
  const test::CaseThreadReuse reuse;
  for (const std::string_view name : {"first_case", "second_case", "third_case"}) {
    std::string os_name;
    CaseThread thread = spawned(name, kStack, [&] { os_name = test::os_thread_name(); });
    EXPECT_FALSE(thread.join());
    EXPECT_EQ(os_name, name);
  }
}

// A hung case is left to run on alone; the next case must get a thread
// that is free, not wait behind it.
TEST(CaseThread, ACaseLeftRunningHoldsUpNoLaterCase) {
  const test::CaseThreadReuse reuse;
  struct Shared {
    std::promise<void> release;
    std::promise<void> hung_done;
  };
  auto shared = std::make_shared<Shared>();
  std::shared_future<void> released = shared->release.get_future().share();
  std::future<void> hung_done = shared->hung_done.get_future();
  CaseThread hung = spawned("hung", kStack, [shared, released] {
    released.wait();
    shared->hung_done.set_value();
  });
  hung.detach();
  for (int round = 0; round < 3; ++round) {
    std::promise<void> ran;
    std::future<void> ran_future = ran.get_future();
    CaseThread next = spawned("next", kStack, [&ran] { ran.set_value(); });
    const bool in_time = ran_future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!in_time) shared->release.set_value();  // lets the join below end
    ASSERT_TRUE(in_time) << "round " << round << ": the next case waited for the hung one";
    EXPECT_FALSE(next.join());
  }
  shared->release.set_value();
  EXPECT_EQ(hung_done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(CaseThread, ARefusedThreadAnswersThePlatformError) {
  std::atomic<bool> ran{false};
  std::error_code error;
  const CaseThread refused = CaseThread::spawn(
      "refused", kStack, [&] { ran = true; }, error,
      [](const ThreadRequest&, std::error_code& refusal) {
        refusal = std::error_code(5, std::system_category());
        return OsThreadPtr();
      });
  EXPECT_EQ(error, std::error_code(5, std::system_category()));
  EXPECT_FALSE(ran);
}

// A case thread made with the smallest setting still holds the runner's
// frames and a case's own modest ones: a stack at the platform minimum
// (16 KiB) would fault here.
TEST(CaseStackSize, TheSmallestSettingStillLeavesRoomForACase) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's frames need more than the smallest case stack";
#endif
  const std::size_t size = case_stack_size(one_setting("RUNNER_MIN_STACK", "1"));
  std::atomic<int> sum{0};
  CaseThread thread = spawned("small", size, [&] {
    volatile char frame[32 * 1024];
    for (std::size_t i = 0; i < sizeof frame; i += 512) frame[i] = 42;
    sum = frame[sizeof frame - 512];
  });
  EXPECT_FALSE(thread.join());
  EXPECT_EQ(sum, 42);
}

TEST(CaseStackSize, ReadsTheSettingInBytesElseTwoMebibytes) {
  struct Row {
    const char* value;  // null: unset
    std::size_t expected;
  };
  const Row rows[] = {{nullptr, kStack},        {"65536", 65536},     {"65537", 65537},
                      {"65535", kMinCaseStack}, {"1", kMinCaseStack}, {"0", kMinCaseStack},
                      {"lots", kStack},         {"", kStack},         {"-5", kStack}};
  for (const Row& row : rows) {
    const Settings settings = one_setting(
        "RUNNER_MIN_STACK", row.value ? std::optional<std::string>(row.value) : std::nullopt);
    EXPECT_EQ(case_stack_size(settings), row.expected) << (row.value ? row.value : "unset");
  }
}

}  // namespace
}  // namespace runner
