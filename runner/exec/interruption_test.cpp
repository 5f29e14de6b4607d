#include "runner/exec/interruption.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>  // std::_Exit
#include <thread>

#include "runner/cancellation.hpp"
#include "runner/exec/interruption_test.hpp"

namespace runner {
namespace {

using detail::Reaction;
using std::chrono::milliseconds;

// Each row runs in a child of its own (a death test): the run's cancellation
// is cancelled for good once an interruption came.
using test::Kind;

struct Repeat {
  const char* name;
  Kind first;
  Kind second;
  milliseconds apart;
  bool ends_at_once;
};

const Repeat kRepeats[] = {
    // A terminal's Ctrl-C and a wrapper passing it on, microseconds apart.
    {"InterruptTwiceAtOnce", Kind::interrupt, Kind::interrupt, milliseconds(0), false},
    {"TerminateThenInterruptSoon", Kind::terminate, Kind::interrupt, milliseconds(300), false},
    // A user who asks again once the clean-up had its chance.
    {"InterruptAgainAfterASecond", Kind::interrupt, Kind::interrupt, milliseconds(1100), true},
    {"HangUpThenTerminateAfterASecond", Kind::hang_up, Kind::terminate, milliseconds(1100), true},
};

// Waits for the handler, which on Windows runs on a thread of its own.
bool received_within_a_second(int interruption) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (InterruptionHandlers::received() != interruption) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

class RepeatedInterruption : public ::testing::TestWithParam<Repeat> {};

// The child survives a repeat that came too soon (and exits 0 on its own);
// a later one ends it at once.
void receive_twice(const Repeat& repeat) {
  const int first = test::interruption(repeat.first);
  const int second = test::interruption(repeat.second);
  const InterruptionHandlers handlers;
  if (!test::send_interruption(first)) std::_Exit(5);
  if (!received_within_a_second(first) || !run_cancellation().cancelled()) std::_Exit(3);
  std::this_thread::sleep_for(repeat.apart);
  test::send_interruption(second);
  std::this_thread::sleep_for(milliseconds(200));  // a handler thread may still run
  std::_Exit(InterruptionHandlers::received() == first ? 0 : 4);
}

TEST_P(RepeatedInterruption, EndsTheProcessOnlyWhenTheCleanUpHadItsSecond) {
  if (!test::can_send_interruptions()) GTEST_SKIP() << test::why_interruptions_cannot_be_sent();
  const Repeat& repeat = GetParam();
  if (repeat.ends_at_once) {
    EXPECT_EXIT(receive_twice(repeat), test::ended_by(test::interruption(repeat.second)), "");
  } else {
    EXPECT_EXIT(receive_twice(repeat), ::testing::ExitedWithCode(0), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Interruption, RepeatedInterruption, ::testing::ValuesIn(kRepeats),
                         [](const auto& row) { return std::string(row.param.name); });

// The reaction itself, as either platform's handler asks for it.
TEST(NoteInterruption, TheFirstInterruptsARepeatWithinASecondIsTheSameRequest) {
  EXPECT_EXIT(
      {
        const std::int64_t start = 1'000'000'000;
        const bool as_said =
            detail::note_interruption(7, start) == Reaction::interrupt_run &&
            run_cancellation().cancelled() && InterruptionHandlers::received() == 7 &&
            detail::note_interruption(8, start + 999'999'999) == Reaction::same_request &&
            detail::note_interruption(7, start + 1'000'000'000) == Reaction::end_at_once &&
            InterruptionHandlers::received() == 7;
        std::_Exit(as_said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace runner
