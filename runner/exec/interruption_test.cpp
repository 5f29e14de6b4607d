#include "runner/exec/interruption.hpp"

#include <gtest/gtest.h>
#include <signal.h>  // raise

#include <chrono>
#include <cstdlib>  // std::_Exit
#include <thread>

#include "runner/cancellation.hpp"

namespace runner {
namespace {

using std::chrono::milliseconds;

// Each row runs in a child of its own (a death test): the run's cancellation
// is cancelled for good once a signal came.
struct Repeat {
  const char* name;
  int first;
  int second;
  milliseconds apart;
  bool ends_at_once;
};

const Repeat kRepeats[] = {
    // A terminal's Ctrl-C and a wrapper passing it on, microseconds apart.
    {"SigintTwiceAtOnce", SIGINT, SIGINT, milliseconds(0), false},
    {"SigtermThenSigintSoon", SIGTERM, SIGINT, milliseconds(300), false},
    // A user who asks again once the clean-up had its chance.
    {"SigintAgainAfterASecond", SIGINT, SIGINT, milliseconds(1100), true},
    {"SighupThenSigtermAfterASecond", SIGHUP, SIGTERM, milliseconds(1100), true},
};

class RepeatedSignal : public ::testing::TestWithParam<Repeat> {};

// The child survives a repeat that came too soon (and exits 0 on its own);
// a later one ends it by that signal.
void receive_twice(const Repeat& repeat) {
  const InterruptionHandlers handlers;
  ::raise(repeat.first);
  if (!run_cancellation().cancelled() || InterruptionHandlers::received() != repeat.first) {
    std::_Exit(3);
  }
  std::this_thread::sleep_for(repeat.apart);
  ::raise(repeat.second);
  std::_Exit(InterruptionHandlers::received() == repeat.first ? 0 : 4);
}

TEST_P(RepeatedSignal, EndsTheProcessOnlyWhenTheCleanUpHadItsSecond) {
  const Repeat& repeat = GetParam();
  if (repeat.ends_at_once) {
    EXPECT_EXIT(receive_twice(repeat), ::testing::KilledBySignal(repeat.second), "");
  } else {
    EXPECT_EXIT(receive_twice(repeat), ::testing::ExitedWithCode(0), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Interruption, RepeatedSignal, ::testing::ValuesIn(kRepeats),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace runner
