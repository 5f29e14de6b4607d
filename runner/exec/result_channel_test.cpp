/*
 * Exercises the channel with real threads and clocks: no value lost or doubled, order kept per
 * sender, timed waits ended by deadline or by value.
 */
#include "runner/exec/result_channel.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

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
      // Sender s covers s * 500 to s * 500 + 499, so sender 3 sends 1500 to 1999 and no two
      // senders overlap.
      for (int i = 0; i < kEach; ++i) channel.send(s * kEach + i);
    });
  }
  std::set<int> received;
  for (int i = 0; i < kSenders * kEach; ++i) received.insert(channel.receive());
  for (std::thread& sender : senders) sender.join();
  // The set drops duplicates, so a value received twice among the 2000 would leave fewer entries.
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
  // A value sent before this wait begins is found too, as the queue is checked first.
  EXPECT_EQ(channel.receive_until(std::chrono::steady_clock::now() + 60s), 3);
  sender.join();
}

}  // namespace
}  // namespace runner
