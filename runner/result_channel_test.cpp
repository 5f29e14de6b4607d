/*
 * Tests a channel that hands values between threads and a queue that tells which running cases
 * have passed their deadline. The channel tests use the real steady clock and, in two of them,
 * real sender threads. The queue tests pass in every time point themselves, so a minute's wait is
 * checked without sleeping.
 */
#include "runner/result_channel.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "runner/slow_case_warnings.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;

TEST(Channel, EveryValueFromManySendersArrivesOnce) {
  Channel<int> channel;
  constexpr int kSenders = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&channel, s] {
      // Sender `s` owns the range from `s * 500` to `s * 500 + 499`, so the four ranges cover 0 to
      // 1999 without overlap.
      for (int i = 0; i < kEach; ++i) channel.send(s * kEach + i);
    });
  }
  std::set<int> received;
  for (int i = 0; i < kSenders * kEach; ++i) received.insert(channel.receive());
  for (std::thread& sender : senders) sender.join();
  // The set drops duplicates, so a value delivered twice in place of another would leave fewer
  // than 2000.
  EXPECT_EQ(received.size(), std::size_t{kSenders * kEach});
  EXPECT_EQ(*received.begin(), 0);
  EXPECT_EQ(*received.rbegin(), kSenders * kEach - 1);
}

TEST(Channel, ValuesFromOneSenderKeepTheirOrder) {
  Channel<int> channel;
  for (int i = 0; i < 5; ++i) channel.send(i);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(channel.receive(), i);
}

TEST(Channel, ReceiveUntilAnswersNothingWhenTheDeadlinePassesFirst) {
  Channel<int> channel;
  EXPECT_FALSE(channel.receive_until(std::chrono::steady_clock::now() + 5ms).has_value());
  channel.send(9);
  // A value already waiting is answered even with a deadline in the past.
  EXPECT_EQ(channel.receive_until(std::chrono::steady_clock::now() - 1s), 9);
}

TEST(Channel, ReceiveUntilWakesForAValueSentMeanwhile) {
  Channel<int> channel;
  std::thread sender([&] {
    std::this_thread::sleep_for(10ms);
    channel.send(3);
  });
  // The deadline is far beyond the sender's 10ms sleep, so a slow machine does not fail the test.
  EXPECT_EQ(channel.receive_until(std::chrono::steady_clock::now() + 60s), 3);
  sender.join();
}

using Clock = TimeoutQueue::Clock;

TEST(TimeoutQueue, WarnsEachRunningCaseOnceSixtySecondsAfterItsStart) {
  const Clock::time_point t0{};
  TimeoutQueue queue;
  EXPECT_FALSE(queue.next_deadline().has_value());
  queue.case_started(0, t0);
  queue.case_started(1, t0 + 10s);
  queue.case_started(2, t0 + 20s);
  EXPECT_EQ(queue.next_deadline(), t0 + 60s);

  const auto all_running = [](std::size_t) { return true; };
  // The deadline is inclusive: nothing is due at 59s, case 0 is at exactly 60s.
  EXPECT_TRUE(queue.take_expired(t0 + 59s, all_running).empty());
  EXPECT_EQ(queue.take_expired(t0 + 60s, all_running), std::vector<std::size_t>{0});
  // Taken entries are never answered again.
  EXPECT_TRUE(queue.take_expired(t0 + 60s, all_running).empty());
  EXPECT_EQ(queue.next_deadline(), t0 + 70s);
  // Case 1 finished before its deadline: dropped silently, case 2 is warned.
  const auto only_two = [](std::size_t position) { return position == 2; };
  // Cases 1 and 2 are both due by 85s, at 70s and 80s.
  EXPECT_EQ(queue.take_expired(t0 + 85s, only_two), std::vector<std::size_t>{2});
  EXPECT_FALSE(queue.next_deadline().has_value());
}

TEST(TimeoutQueue, SeveralOverdueCasesComeInStartOrder) {
  const Clock::time_point t0{};
  TimeoutQueue queue;
  // Equal starts and unsorted positions: ordering by position would give 3, 5, 9 instead.
  for (std::size_t position : {5, 3, 9}) queue.case_started(position, t0);
  EXPECT_EQ(queue.take_expired(t0 + 2min, [](std::size_t) { return true; }),
            (std::vector<std::size_t>{5, 3, 9}));
}

}  // namespace
}  // namespace runner
