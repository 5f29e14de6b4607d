/*
 * Drives the warning queue with made-up time points, so a minute passes without waiting. Cases are
 * entered in start order, and `take_expired` is then asked at chosen moments, with a lambda
 * standing in for the run loop's knowledge of what still runs. Each call also removes entries, so
 * the checks build on one another and their order matters.
 */
#include "runner/report/slow_case_warnings.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace runner {
namespace {

using namespace std::chrono_literals;

using Clock = SlowCaseWarnings::Clock;

TEST(SlowCaseWarnings, WarnsEachRunningCaseOnceSixtySecondsAfterItsStart) {
  const Clock::time_point t0{};
  SlowCaseWarnings queue;
  EXPECT_FALSE(queue.next_deadline().has_value());
  queue.case_started(0, t0);
  queue.case_started(1, t0 + 10s);
  queue.case_started(2, t0 + 20s);
  EXPECT_EQ(queue.next_deadline(), t0 + 60s);

  const auto all_running = [](std::size_t) { return true; };
  EXPECT_TRUE(queue.take_expired(t0 + 59s, all_running).empty());
  // A deadline equal to `now` counts as expired; one second earlier nothing was due.
  EXPECT_EQ(queue.take_expired(t0 + 60s, all_running), std::vector<std::size_t>{0});
  // Taken entries are never answered again.
  EXPECT_TRUE(queue.take_expired(t0 + 60s, all_running).empty());
  // Case 1 started at 10s, so it is due at 70s.
  EXPECT_EQ(queue.next_deadline(), t0 + 70s);
  // Case 1 finished before its deadline: dropped silently, case 2 is warned.
  const auto only_two = [](std::size_t position) { return position == 2; };
  // By 85s the deadlines at 70s and 80s have both passed, so both entries leave the queue though
  // only position 2 is answered.
  EXPECT_EQ(queue.take_expired(t0 + 85s, only_two), std::vector<std::size_t>{2});
  EXPECT_FALSE(queue.next_deadline().has_value());
}

TEST(SlowCaseWarnings, SeveralOverdueCasesComeInStartOrder) {
  const Clock::time_point t0{};
  SlowCaseWarnings queue;
  // Equal starts give equal deadlines, so the answer shows insertion order, not numeric order.
  for (std::size_t position : {5, 3, 9}) queue.case_started(position, t0);
  EXPECT_EQ(queue.take_expired(t0 + 2min, [](std::size_t) { return true; }),
            (std::vector<std::size_t>{5, 3, 9}));
}

}  // namespace
}  // namespace runner
