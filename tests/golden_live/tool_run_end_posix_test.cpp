// How a run of the tool ends when the tool does not end on its own, or
// leaves processes behind: nothing of the run may outlive it, and nothing
// may keep the case waiting.

#include <gtest/gtest.h>
#include <signal.h>  // kill

#include <chrono>
#include <thread>
#include <vector>

#include "runner/cancellation.hpp"
#include "test_support/row_name.hpp"
#include "tests/golden_live/testing/process_checks.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;
using test_support::pids_in;
using test_support::process_gone;
using test_support::ScopedTempDir;

// Every fault these tests catch would hold the run for 30 s or more.
constexpr auto kFarLessThanTheFault = seconds(15);

ToolCommand shell(const std::string& script) {
  ToolCommand command("/bin/sh");
  command.arg("-c").arg(script);
  return command;
}

struct TimedRun {
  RunResult result;
  std::error_code error;
  steady_clock::duration took;
};

TimedRun timed_run(const ToolCommand& command, const RunLimits& limits) {
  TimedRun run;
  const auto start = steady_clock::now();
  run.result = run_captured(command, limits, run.error);
  run.took = steady_clock::now() - start;
  return run;
}

struct UnendingTool {
  const char* name;
  const char* script;  // writes the pids of the tool and what it started to $PIDS
};

const UnendingTool kUnendingTools[] = {
    {"Sleeps", "echo $$ > \"$PIDS\"; exec sleep 60"},
    {"IgnoresTheRequestToEnd",
     "trap '' TERM; sleep 60 & echo $$ $! > \"$PIDS\"; while :; do sleep 1; done"},
    {"StartedABackgroundProcess", "sleep 60 & echo $$ $! > \"$PIDS\"; wait"},
};

class UnendingToolRun : public ::testing::TestWithParam<UnendingTool> {
 protected:
  ToolCommand command() const {
    ToolCommand tool = shell(GetParam().script);
    tool.env("PIDS", pid_file_.native());
    return tool;
  }

  // Waits until the tool wrote its pids, so that the ending cannot come
  // before the processes it should end.
  void wait_for_pids() const {
    const auto give_up = steady_clock::now() + seconds(10);
    while (pids_in(pid_file_).empty() && steady_clock::now() < give_up) {
      std::this_thread::sleep_for(milliseconds(10));
    }
  }

  void expect_nothing_left() const {
    const std::vector<pid_t> pids = pids_in(pid_file_);
    ASSERT_FALSE(pids.empty()) << "the tool never ran";
    for (pid_t pid : pids) {
      EXPECT_TRUE(process_gone(pid, "PIDS=" + pid_file_.native()))
          << "process " << pid << " outlived the run";
    }
  }

  ScopedTempDir temp_;
  std::filesystem::path pid_file_ = temp_.path() / "pids";
};

TEST_P(UnendingToolRun, TheTimeLimitEndsItWithItsWholeGroup) {
  RunLimits limits;
  limits.time_limit = milliseconds(500);
  limits.cancellation = nullptr;
  const TimedRun run = timed_run(command(), limits);
  EXPECT_EQ(run.error, std::error_code(ETIMEDOUT, std::system_category()));
  EXPECT_LT(run.took, kFarLessThanTheFault);
  EXPECT_GE(run.took, milliseconds(500));
  expect_nothing_left();
}

TEST_P(UnendingToolRun, CancellingEndsItWithItsWholeGroup) {
  runner::Cancellation cancellation;
  RunLimits limits;
  limits.cancellation = &cancellation;
  std::thread canceller([&] {
    wait_for_pids();
    cancellation.cancel();
  });
  const TimedRun run = timed_run(command(), limits);
  canceller.join();
  EXPECT_EQ(run.error, std::error_code(ECANCELED, std::system_category()));
  EXPECT_LT(run.took, kFarLessThanTheFault);
  expect_nothing_left();
}

INSTANTIATE_TEST_SUITE_P(Tools, UnendingToolRun, ::testing::ValuesIn(kUnendingTools),
                         ::test_support::RowName());

TEST(RunCapturedLimits, AToolThatEndsInTimeIsUntouchedByTheLimit) {
  RunLimits limits;
  limits.time_limit = seconds(20);
  const TimedRun run = timed_run(shell("printf out; printf err >&2; exit 4"), limits);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.result.stdout_bytes, "out");
  EXPECT_EQ(run.result.stderr_bytes, "err");
  EXPECT_EQ(exit_code(run.result), 4);
}

TEST(RunCapturedLimits, AnAlreadyCancelledRunEndsTheToolAtOnce) {
  runner::Cancellation cancellation;
  cancellation.cancel();
  RunLimits limits;
  limits.cancellation = &cancellation;
  const TimedRun run = timed_run(shell("sleep 60"), limits);
  EXPECT_EQ(run.error, std::error_code(ECANCELED, std::system_category()));
  EXPECT_LT(run.took, kFarLessThanTheFault);
}

// A tool that exits while something it started holds its output open.
struct StrayTool {
  const char* name;
  const char* script;  // writes the stray's pid to $PIDS
  bool stray_is_ended;
};

const StrayTool kStrayTools[] = {
    {"InItsGroup", "sleep 30 & echo $! > \"$PIDS\"; printf done; printf warn >&2", true},
    {"HoldingOnlyStandardError",
     "sleep 30 >/dev/null & echo $! > \"$PIDS\"; printf done; printf warn >&2", true},
    // Out of the group's reach: the run still goes on after the grace.
    {"InASessionOfItsOwn", "setsid sleep 30 & echo $! > \"$PIDS\"; printf done; printf warn >&2",
     false},
};

class StrayDescendant : public ::testing::TestWithParam<StrayTool> {};

TEST_P(StrayDescendant, HoldsTheCaseNoLongerThanTheGrace) {
  const ScopedTempDir temp;
  ToolCommand command = shell(GetParam().script);
  command.env("PIDS", (temp.path() / "pids").native());
  const TimedRun run = timed_run(command, RunLimits{});
  const std::vector<pid_t> pids = pids_in(temp.path() / "pids");
  ASSERT_EQ(pids.size(), 1u);

  EXPECT_FALSE(run.error) << run.error.message();
  EXPECT_EQ(run.result.stdout_bytes, "done");
  EXPECT_EQ(run.result.stderr_bytes, "warn");
  EXPECT_EQ(exit_code(run.result), 0);
  EXPECT_LT(run.took, kFarLessThanTheFault);
  if (GetParam().stray_is_ended) {
    EXPECT_TRUE(process_gone(pids.front(), "PIDS=" + (temp.path() / "pids").native()));
  } else {
    ::kill(pids.front(), SIGKILL);  // the test's own clean-up
  }
}

INSTANTIATE_TEST_SUITE_P(Strays, StrayDescendant, ::testing::ValuesIn(kStrayTools),
                         ::test_support::RowName());

TEST(StrayDescendantAfterTheGrace, KeepsWhatTheToolWroteBeforeItExited) {
  // The stray writes after the tool has gone: what arrives within the grace
  // is kept, the run does not wait for the rest.
  const RunResult result = [] {
    std::error_code error;
    RunResult run = run_captured(shell("(sleep 0.2; printf late; sleep 30) & printf early"),
                                 RunLimits{}, error);
    EXPECT_FALSE(error);
    return run;
  }();
  EXPECT_EQ(result.stdout_bytes, "earlylate");
}

}  // namespace
}  // namespace golden_live
