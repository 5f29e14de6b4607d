/*
 * Runs small hand-made registries through `run_cases` and compares what comes back with what was
 * expected. A test builds descriptors, sets options and settings, and calls the fixture's `run`;
 * the recording formatter turns the run events into lines of text, which the test checks together
 * with the tally and the returned result. Case bodies are plain functions without parameters, so
 * they and the tests talk through globals, atomic where case threads and the test thread meet.
 * Where an order of events matters with several workers, most bodies wait for a flag instead of
 * relying on sleeps. The fixture resets part of the globals before each test; a test that runs
 * several times resets what it reads between the runs.
 */
#include "runner/exec/run_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "runner/bench.hpp"
#include "runner/cancellation.hpp"
#include "runner/check.hpp"
#include "runner/cli/shuffle.hpp"
#include "runner/exec/c_stream_capture.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/failure_text.hpp"
#include "runner/exec/thread_facts_test.hpp"
#include "runner/exec/thread_identity.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;

// The last return takes whatever alternative was not tested for above, so a new kind of verdict
// would read as "time limit" until it gets a line of its own.
std::string verdict_word(const CaseVerdict& verdict) {
  if (std::holds_alternative<Passed>(verdict)) return "ok";
  if (std::holds_alternative<Failed>(verdict)) return "failed";
  if (const auto* noted = std::get_if<FailedWithNote>(&verdict)) return "failed: " + noted->note;
  if (std::holds_alternative<Ignored>(verdict)) return "ignored";
  if (std::holds_alternative<Measured>(verdict)) return "measured";
  return "time limit";
}

// Writes every event as a line, and keeps the results and the final tally.
class RecordingFormatter : public ReportFormatter {
 public:
  // Nothing is checked through the base's output, so it gets a discarded one; `events` is the
  // record the tests read.
  RecordingFormatter() : ReportFormatter(discarded_output()) {}
  void on_run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    // The seed appears only when the run has one: "run 3" without, "run 6 seed 12345" with.
    events.push_back("run " + std::to_string(count) +
                     (seed ? " seed " + std::to_string(*seed) : std::string()));
  }
  void on_case_start(const CaseDescriptor& descriptor) override {
    events.push_back("start " + std::string(descriptor.name));
  }
  void on_case_timeout(const CaseDescriptor& descriptor) override {
    events.push_back("timeout " + std::string(descriptor.name));
    // The hook runs after the event is recorded. A test that releases the blocked case from here
    // can therefore count on the timeout line standing before that case's result.
    if (on_timeout) on_timeout();
  }
  void on_case_result(const CompletedCase& completed, const RunTally&) override {
    events.push_back(std::string(completed.descriptor->name) + " " +
                     verdict_word(completed.verdict));
    results.push_back(completed);
    // Called last, so the result is already recorded when a hook throws. Such an exception leaves
    // through this method into `run_cases`, which is how a test plays a report that cannot be
    // written.
    if (on_result) on_result(completed);
  }
  bool on_run_finish(const RunTally& tally) override {
    events.push_back("finish");
    final_tally = tally;
    // The descriptors live only as long as the run: keep their names.
    for (const ReportedCase& failure : tally.failures) {
      failure_names.emplace_back(failure.descriptor->name);
    }
    // This answer becomes `CaseRunResult::succeeded`, so tests that check that field also depend
    // on how the tally judges the run.
    return tally.succeeded();
  }
  void on_run_interrupted(const RunTally&,
                          std::span<const CaseDescriptor* const> still_running) override {
    // Names follow in the order given, each after a space: "interrupted b_wait c_interrupt". With
    // no case running the event is the bare word.
    std::string event = "interrupted";
    for (const CaseDescriptor* descriptor : still_running)
      event += " " + std::string(descriptor->name);
    events.push_back(event);
  }
  // Running cases lists nothing, so the listing events leave no line.
  void on_listed_case(const CaseDescriptor&) override {}
  void on_listing_end(std::size_t, std::size_t, std::size_t) override {}

  std::vector<std::string> events;
  std::vector<CompletedCase> results;  // descriptors valid during the run only
  RunTally final_tally;                // its descriptor pointers are not to be followed
  std::vector<std::string> failure_names;
  // Both hooks are optional and empty at first. Assigning a fresh `RecordingFormatter` drops them
  // along with the events, so a test that resets the formatter must set its hooks afterwards.
  std::function<void(const CompletedCase&)> on_result;
  std::function<void()> on_timeout;
};

// --- case bodies -----------------------------------------------------------

std::atomic<int> g_runs{0};
// The test stores its own thread's id here before the run; `on_which_thread` compares against it
// from whatever thread it runs on.
std::atomic<long> g_runner_tid{0};
std::atomic<bool> g_ran_elsewhere{false};
std::atomic<bool> g_release{false};
std::atomic<bool> g_fast_reported{false};

CaseOutcome passing() {
  // `counting_bench` adds to the same counter, so a registry with both kinds gives one sum.
  ++g_runs;
  return CaseOutcome::pass();
}
CaseOutcome printing() {
  // One line goes through the C++ stream and one through C stdio, so the capture has to take in
  // both and keep their order.
  std::cout << "to cout\n";
  std::printf("to printf\n");
  return CaseOutcome::pass();
}
// What the case printing to both streams leaves in its capture (Windows
// does not capture the C streams).
std::string printed_by_to_both() {
  return detail::captures_c_streams() ? "to cout\nto printf\n" : "to cout\n";
}
void failing_check_body() {
  // Printed first so that a test can see the check's report land behind the case's own output in
  // the same buffer.
  std::cout << "before the check\n";
  check(false, "the widget broke");
}
CaseOutcome failing_outcome() {
  return CaseOutcome::fail("returned a failure");
}
CaseOutcome throwing() {
  throw std::runtime_error("went wrong");
}
CaseOutcome on_which_thread() {
  // The flag is only ever raised here, so a single case on another thread is enough for the test
  // to notice.
  if (os_thread_id() != g_runner_tid.load()) g_ran_elsewhere = true;
  return CaseOutcome::pass();
}
// Finishes only after the fast case's result has been reported.
CaseOutcome slow() {
  while (!g_fast_reported) std::this_thread::sleep_for(1ms);
  // Reached only after a hook has seen "fast" reported. With one worker "fast" could not start
  // behind this case, and the run would wait forever.
  return CaseOutcome::pass();
}
CaseOutcome blocked() {
  while (!g_release) std::this_thread::sleep_for(1ms);
  // Whoever registers this case must see to it that `g_release` is set, from a hook, another
  // thread or after the run; nothing else ends the loop.
  return CaseOutcome::pass();
}
// The run's cancellation in the interruption tests.
Cancellation* g_cancellation = nullptr;
std::atomic<bool> g_waiter_ended{false};
// Interrupts the run, as a signal would, and passes.
CaseOutcome interrupting() {
  // Cancelling comes before the return, so the pass arrives after the interruption and is not
  // reported.
  g_cancellation->cancel();
  return CaseOutcome::pass();
}
// Interrupts the run once the quick cases were reported, and is still busy
// when the runner notices.
CaseOutcome interrupting_and_lingering() {
  std::this_thread::sleep_for(200ms);
  g_cancellation->cancel();
  // Keeps the case running well past its own cancel, so that the runner finds it unfinished and
  // names it as still running.
  std::this_thread::sleep_for(500ms);
  return CaseOutcome::pass();
}
// Waits on the outside until the run is interrupted, as a run of a tool does.
CaseOutcome waiting_for_interruption() {
  while (!g_cancellation->cancelled()) std::this_thread::sleep_for(1ms);
  // Set only once the wait is over, so a true flag after the run shows that the cancellation
  // reached this case and that it was given time to end.
  g_waiter_ended = true;
  return CaseOutcome::fail("interrupted");
}
// Cases that run again: each prints its attempt and counts its runs; the
// count of cases running at once is kept at its highest.
std::atomic<int> g_flaky_runs{0};
std::atomic<int> g_broken_runs{0};
std::atomic<int> g_running{0};
std::atomic<int> g_most_running{0};
CaseOutcome attempt_printed(std::atomic<int>& runs, bool passes) {
  ++runs;
  // With one worker `g_running` goes from 0 to 1 and back for each attempt, so the highest stays
  // 1; an attempt that overlapped another would make it 2.
  g_most_running = std::max(g_most_running.load(), ++g_running);
  // Keeps the attempt counted as running for a while, so that attempts started side by side would
  // meet here.
  std::this_thread::sleep_for(5ms);
  // The printed number ties each captured output to its attempt, such as "attempt 2", so tests can
  // tell whether outputs were mixed up or lost.
  std::cout << "attempt " << current_attempt() << "\n";
  --g_running;
  return passes ? CaseOutcome::pass() : CaseOutcome::fail("attempt failed");
}
CaseOutcome passing_on_second_attempt() {
  // Attempts count from 1: the first fails, the second and later ones pass. Without a retry this
  // case simply fails.
  return attempt_printed(g_flaky_runs, current_attempt() >= 2);
}
CaseOutcome always_failing() {
  return attempt_printed(g_broken_runs, false);
}
// Skips itself, after printing, on every attempt.
std::atomic<int> g_skipping_runs{0};
CaseOutcome skipping() {
  ++g_skipping_runs;
  std::cout << "looked for the tool\n";
  // `skip` does not come back to the body, which is why no outcome is returned after it.
  skip("the tool is missing");
}
// Fails on its first attempt, then skips itself.
CaseOutcome failing_then_skipping() {
  // The first attempt counts in `g_broken_runs` and prints "attempt 1"; the skip is reached only
  // when the run allows a retry.
  if (current_attempt() == 1) return attempt_printed(g_broken_runs, false);
  skip("gave up");
}
void counting_bench(Bencher& bencher) {
  // Counted outside `iter`, so this is the number of times the body was entered, however often the
  // measured lambda runs.
  ++g_runs;
  bencher.iter([] { return 1 + 1; });
}

// Only the name and the entry are set; tests that need `ignore` or a test type change the
// descriptor afterwards.
CaseDescriptor make(std::string_view name, CaseEntry run) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = run;
  return descriptor;
}

// Sets `bench` and leaves `run` at its default, the reverse of `make`.
CaseDescriptor make_bench(std::string_view name, BenchEntry bench) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.bench = bench;
  return descriptor;
}

// The body returns nothing and fails through `check`; `run_body` wraps it into an entry of the
// type a descriptor takes.
const CaseEntry kFailingCheck = &detail::run_body<&failing_check_body>;

// All other settings keep their defaults: capture on, no retries and the cancellation from
// `run_cancellation()`. Tests that cancel a run put in a `Cancellation` of their own.
CaseRunSettings with_workers(std::size_t count) {
  CaseRunSettings settings;
  settings.worker_count = count;
  return settings;
}

// `retries` counts the runs after the first, so 2 allows up to three attempts of a case.
CaseRunSettings with_retries(std::size_t workers, std::size_t retries) {
  CaseRunSettings settings = with_workers(workers);
  settings.retries = retries;
  return settings;
}

// GoogleTest builds a new fixture for each test, so `options` and `formatter` start fresh by
// themselves, while the globals keep their values from test to test.
class CaseRunnerTest : public ::testing::Test {
 protected:
  // `g_skipping_runs`, `g_waiter_ended`, `g_cancellation` and `g_runner_tid` are not reset here;
  // the tests that read them set them first.
  void SetUp() override {
    g_runs = 0;
    g_ran_elsewhere = false;
    g_release = false;
    g_fast_reported = false;
    g_flaky_runs = 0;
    g_broken_runs = 0;
    g_most_running = 0;
    // The backtrace note goes only with the first failure while this flag stands. Raising it again
    // keeps a test's expected output independent of the failures in tests that ran before it in
    // the process.
    detail::first_failure_flag() = true;
  }

  // Callers often pass a braced list, whose descriptors are gone once the full expression ends.
  // Anything a test needs from a descriptor must be copied out during the run, in a formatter
  // event or hook.
  CaseRunResult run(const std::vector<CaseDescriptor>& registry,
                    const CaseRunSettings& settings = with_workers(1), ResultLog* log = nullptr) {
    // Installed for this one run and removed on leaving, also when `run_cases` throws, so the
    // test's own output is not caught.
    CaptureInstallation capture;
    return run_cases(options, registry, formatter, log, settings);
  }

  RunOptions options;
  RecordingFormatter formatter;
};

// --- tests ----------------------------------------------------------------

TEST_F(CaseRunnerTest, OneWorkerStartsAndReportsEachCaseInTurn) {
  // The four ways a plain body can end: a pass, a failed check, a returned failure and an
  // exception. With one worker each result must stand before the next start.
  const std::vector<CaseDescriptor> registry = {
      make("a_pass", &passing), make("b_fail", kFailingCheck), make("c_outcome", &failing_outcome),
      make("d_throw", &throwing)};
  const CaseRunResult result = run(registry);
  EXPECT_FALSE(result.succeeded);
  EXPECT_FALSE(result.threads_left_running);
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 4", "start a_pass", "a_pass ok", "start b_fail",
                                      "b_fail failed", "start c_outcome", "c_outcome failed",
                                      "start d_throw", "d_throw failed", "finish"}));
  const RunTally& tally = formatter.final_tally;
  EXPECT_EQ(tally.total, 4u);
  EXPECT_EQ(tally.passed, 1u);
  EXPECT_EQ(tally.failed, 3u);
  // Asserted, not just expected, because the index below is valid only with this size.
  ASSERT_EQ(tally.failures.size(), 3u);
  EXPECT_EQ(formatter.failure_names, (std::vector<std::string>{"b_fail", "c_outcome", "d_throw"}));
  EXPECT_EQ(tally.failures[1].output, "");  // a returned failure prints nothing
}

// What a hook at the runner's end learns of the run: whether every
// registered case ran, and which failed.
TEST_F(CaseRunnerTest, SaysWhetherEveryRegisteredCaseRanAndWhichFailed) {
  CaseDescriptor ignored = make("c_ignored", &passing);
  ignored.ignore = true;
  const std::vector<CaseDescriptor> both = {make("a_pass", &passing),
                                            make("b_fail", kFailingCheck)};
  struct Row {
    const char* label;
    std::vector<CaseDescriptor> registry;
    RunOptions options;
    bool every_case_ran;
    std::vector<std::string> failed;
  };
  // Gives default options with one change made, so a table row shows only what sets it apart.
  const auto with = [](auto change) {
    RunOptions changed;
    change(changed);
    return changed;
  };
  const Row rows[] = {
      {"a whole run", both, {}, true, {"b_fail"}},
      {"a filter", both, with([](RunOptions& o) { o.filters = {"a_"}; }), false, {}},
      {"a skip", both, with([](RunOptions& o) { o.skip = {"a_"}; }), false, {"b_fail"}},
      {"a shard",
       both,
       with([](RunOptions& o) {
         // The first of two parts, counted from 0. `b_fail` falls into the other part, so this row
         // expects no failed case.
         o.shard = ShardPart{0, 2};
       }),
       false,
       {}},
      {"an ignored case", {both[0], ignored}, {}, false, {}},
      {"stopped by fail fast",
       {make("a_fail", kFailingCheck), make("b_pass", &passing)},
       with([](RunOptions& o) { o.fail_fast = true; }),
       false,
       {"a_fail"}},
  };
  for (const Row& row : rows) {
    // The options are replaced whole, so no row inherits a filter from the one before. The
    // formatter is not reset, as only the returned result is checked here.
    options = row.options;
    const CaseRunResult result = run(row.registry);
    EXPECT_EQ(result.every_case_ran, row.every_case_ran) << row.label;
    EXPECT_EQ(result.failed_cases, row.failed) << row.label;
  }
}

TEST_F(CaseRunnerTest, AFailedCheckLeavesItsReportInTheCaseOutputWithTheNoteOnlyOnce) {
  const std::vector<CaseDescriptor> registry = {make("first", kFailingCheck),
                                                make("second", kFailingCheck)};
  // Both failures have to come from a single run: the first uses up the note, and the second must
  // go without it.
  run(registry);
  ASSERT_EQ(formatter.results.size(), 2u);
  const std::string& first = formatter.results[0].output;
  const std::string& second = formatter.results[1].output;
  const std::string note =
      "note: run with `RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";
  // `rfind` from position 0 is a prefix test. The text is checked in pieces because the thread's
  // id and the line number between them vary.
  EXPECT_EQ(first.rfind("before the check\n\nthread 'first' (", 0), 0u) << first;
  EXPECT_NE(first.find(") panicked at runner/exec/run_loop_test.cpp:"), std::string::npos) << first;
  EXPECT_TRUE(first.ends_with(":\nthe widget broke\n" + note)) << first;
  // Ending right after the message proves that no note follows.
  EXPECT_TRUE(second.ends_with(":\nthe widget broke\n")) << second;
  EXPECT_NE(second.find("thread 'second' ("), std::string::npos) << second;
}

TEST_F(CaseRunnerTest, AnExceptionOfAnotherKindFailsTheCaseWithAReport) {
  run({make("thrower", &throwing)});
  ASSERT_EQ(formatter.results.size(), 1u);
  EXPECT_NE(formatter.results[0].output.find("thread 'thrower' ("), std::string::npos);
  EXPECT_NE(formatter.results[0].output.find("went wrong\n"), std::string::npos);
}

TEST_F(CaseRunnerTest, CapturedOutputComesBackWithTheResult) {
  // This option makes the tally keep the output of passed cases; the next test leaves it off and
  // finds the kept output empty.
  options.show_output = true;
  run({make("printer", &printing)});
  ASSERT_EQ(formatter.final_tally.successes.size(), 1u);
  EXPECT_EQ(formatter.final_tally.successes[0].output, printed_by_to_both());
}

TEST_F(CaseRunnerTest, APassedCaseOutputIsKeptOnlyWhenShown) {
  run({make("printer", &printing)});
  ASSERT_EQ(formatter.results.size(), 1u);
  EXPECT_EQ(formatter.results[0].output, printed_by_to_both()) << "every report sees it";
  ASSERT_EQ(formatter.final_tally.successes.size(), 1u);
  EXPECT_EQ(formatter.final_tally.successes[0].output, "") << "no report writes it at the end";
}

TEST_F(CaseRunnerTest, SeveralWorkersReportInOrderOfCompletion) {
  formatter.on_result = [](const CompletedCase& completed) {
    // Frees `slow` once the fast result has been reported, which forces the order of the two
    // results. Starts still follow the registry, so `a_slow` starts first and is reported last.
    if (completed.descriptor->name == "fast") g_fast_reported = true;
  };
  const std::vector<CaseDescriptor> registry = {make("a_slow", &slow), make("fast", &passing)};
  EXPECT_TRUE(run(registry, with_workers(2)).succeeded);
  EXPECT_EQ(formatter.events, (std::vector<std::string>{"run 2", "start a_slow", "start fast",
                                                        "fast ok", "a_slow ok", "finish"}));
}

TEST_F(CaseRunnerTest, ACaseStillRunningAtItsDeadlineIsAnnouncedOnce) {
  // The blocked case ends only once it has been announced; the quick one
  // ends long before its deadline and is never announced.
  formatter.on_timeout = [] { g_release = true; };
  CaseRunSettings settings = with_workers(2);
  // Long enough for `b_fast` to be reported first, though the blocked case then makes this run
  // last about a second.
  settings.warn_after = 1s;
  run({make("a_blocked", &blocked), make("b_fast", &passing)}, settings);
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 2", "start a_blocked", "start b_fast", "b_fast ok",
                                      "timeout a_blocked", "a_blocked ok", "finish"}));

  // With one worker no case is ever announced, however long it runs.
  formatter = RecordingFormatter{};
  // The first run left the flag raised; the case would end at once if it were not lowered again.
  g_release = false;
  settings.worker_count = 1;
  // The case runs about 50 ms, far beyond this limit, so only the single worker can account for a
  // missing timeout line.
  settings.warn_after = 1ms;
  // No announcement comes to release the case this time, and the test thread is busy inside `run`,
  // so another thread has to raise the flag.
  std::thread releaser([] {
    std::this_thread::sleep_for(50ms);
    g_release = true;
  });
  run({make("a_blocked", &blocked)}, settings);
  // A `std::thread` still joinable when destroyed ends the process, so it is joined before any
  // check could leave the test.
  releaser.join();
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 1", "start a_blocked", "a_blocked ok", "finish"}));
}

TEST_F(CaseRunnerTest, EveryCaseRunsOnceWithManyWorkers) {
  std::vector<std::string> names;
  // Counting from 100 gives every name three digits, case_100 to case_139, so order by name equals
  // order by number. The strings are all in place before `make` takes views of them; growing this
  // vector later could move them.
  for (int i = 0; i < 40; ++i) names.push_back("case_" + std::to_string(100 + i));
  std::vector<CaseDescriptor> registry;
  for (const std::string& name : names) registry.push_back(make(name, &passing));
  EXPECT_TRUE(run(registry, with_workers(4)).succeeded);
  EXPECT_EQ(g_runs, 40);
  EXPECT_EQ(formatter.final_tally.passed, 40u);
}

TEST_F(CaseRunnerTest, SkippedCasesAreIgnoredWithoutRunning) {
  CaseDescriptor ignored = make("skipped", &passing);
  ignored.ignore = true;
  for (std::size_t workers : {1u, 3u}) {
    formatter = RecordingFormatter{};
    g_runs = 0;
    run({ignored, make("runs", &passing)}, with_workers(workers));
    EXPECT_EQ(g_runs, 1) << workers;
    EXPECT_EQ(formatter.final_tally.ignored, 1u) << workers;
    EXPECT_EQ(formatter.final_tally.passed, 1u) << workers;
  }
  // Benchmarks asked for alone: every case is ignored.
  formatter = RecordingFormatter{};
  g_runs = 0;
  options.run_cases = false;
  options.run_benchmarks = true;
  EXPECT_TRUE(run({make("a", &passing), make("b", &passing)}).succeeded);
  EXPECT_EQ(g_runs, 0);
  EXPECT_EQ(formatter.final_tally.ignored, 2u);
}

// A case that skips itself while it runs is reported as an ignored case
// whose ignore message is its reason, in start order with one worker and
// with several; its output is dropped, and it does not run again.
TEST_F(CaseRunnerTest, ACaseThatSkipsItselfIsReportedIgnoredWithItsReason) {
  for (std::size_t workers : {1u, 3u}) {
    formatter = RecordingFormatter{};
    g_skipping_runs = 0;
    std::vector<std::string> reported;
    // Builds the text while the run lasts, as the descriptor may not be followed afterwards. The
    // self-skipped case gives "a_skips ignored, the tool is missing []", where the empty brackets
    // show the dropped output.
    formatter.on_result = [&](const CompletedCase& completed) {
      const CaseDescriptor& descriptor = *completed.descriptor;
      reported.push_back(std::string(descriptor.name) + (descriptor.ignore ? " ignored" : "") +
                         (descriptor.ignore_message ? ", " + std::string(descriptor.ignore_message)
                                                    : std::string()) +
                         " [" + completed.output + "]");
    };
    const CaseRunResult result =
        run({make("a_skips", &skipping), make("b_runs", &passing)}, with_retries(workers, 2));
    EXPECT_TRUE(result.succeeded) << workers;
    EXPECT_FALSE(result.every_case_ran) << "an ignored case did not run; " << workers;
    // With three workers the two cases may finish in either order; sorting allows one expectation
    // for both worker counts.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported,
              (std::vector<std::string>{"a_skips ignored, the tool is missing []", "b_runs []"}))
        << workers;
    EXPECT_EQ(g_skipping_runs, 1) << "a skipped case is not retried; " << workers;
    const RunTally& tally = formatter.final_tally;
    EXPECT_EQ(tally.ignored, 1u);
    EXPECT_EQ(tally.passed, 1u);
    ASSERT_EQ(tally.ignored_cases.size(), 1u);
    EXPECT_EQ(tally.ignored_cases[0].output, "");
  }
}

// A case that fails and then skips itself on its next attempt is reported
// with the failure: a skip does not hide it.
TEST_F(CaseRunnerTest, ASkipAfterAFailedAttemptLeavesTheCaseFailed) {
  // Two retries would allow a third attempt, but the skip on the second ends the case.
  const CaseRunResult result =
      run({make("flaky_then_gone", &failing_then_skipping)}, with_retries(1, 2));
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(formatter.events, (std::vector<std::string>{"run 1", "start flaky_then_gone",
                                                        "flaky_then_gone failed", "finish"}));
  ASSERT_EQ(formatter.results.size(), 1u);
  // What is reported is the first attempt itself, with its own output, and not the attempt that
  // skipped.
  EXPECT_EQ(formatter.results[0].attempt(), 1u);
  EXPECT_EQ(formatter.results[0].output, "attempt 1\n");
  EXPECT_EQ(formatter.final_tally.ignored, 0u);
}

TEST_F(CaseRunnerTest, FailFastStopsAfterTheFirstFailure) {
  options.fail_fast = true;
  const CaseRunResult one = run({make("a_fail", &failing_outcome), make("b_pass", &passing)});
  EXPECT_FALSE(one.succeeded);
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 2", "start a_fail", "a_fail failed", "finish"}));
  // `passing` is the only body here that counts, so zero shows `b_pass` was never entered.
  EXPECT_EQ(g_runs, 0);

  // With several workers a case still running is neither waited for nor reported.
  formatter = RecordingFormatter{};
  const CaseRunResult several =
      run({make("a_blocked", &blocked), make("b_fail", &failing_outcome)}, with_workers(2));
  EXPECT_TRUE(several.threads_left_running);
  EXPECT_EQ(formatter.events, (std::vector<std::string>{"run 2", "start a_blocked", "start b_fail",
                                                        "b_fail failed", "finish"}));
  EXPECT_EQ(formatter.final_tally.failed, 1u);
  g_release = true;  // the abandoned case may end now
}

// An interrupted run starts no further case, reports no result that comes
// after the interruption and no run finish, and lets the running cases end.
TEST_F(CaseRunnerTest, AnInterruptedRunStartsNothingMoreAndLetsTheRunningCasesEnd) {
  struct Row {
    // With one worker, `c_pass` waits behind the interrupting case. With two, both slots are taken
    // and the first comes free only after the cancel, so `c_pass` finds the run already
    // interrupted.
    std::size_t workers;
    std::vector<CaseDescriptor> registry;
    std::vector<std::string> events;
  };
  const Row rows[] = {
      {1,
       {make("a_pass", &passing), make("b_interrupt", &interrupting), make("c_pass", &passing)},
       {"run 3", "start a_pass", "a_pass ok", "start b_interrupt"}},
      {2,
       {make("a_wait", &waiting_for_interruption), make("b_interrupt", &interrupting),
        make("c_pass", &passing)},
       {"run 3", "start a_wait", "start b_interrupt"}},
  };
  for (const Row& row : rows) {
    // Each row needs a cancellation that has not been cancelled yet.
    Cancellation cancellation;
    // Has to be set before the run, since the bodies follow the pointer without a check.
    g_cancellation = &cancellation;
    g_runs = 0;
    formatter = RecordingFormatter{};
    CaseRunSettings settings = with_workers(row.workers);
    settings.cancellation = &cancellation;
    const CaseRunResult result = run(row.registry, settings);
    EXPECT_TRUE(result.interrupted) << row.workers;
    // This also means that no case thread can still follow `g_cancellation` to the local object
    // after this pass of the loop.
    EXPECT_FALSE(result.threads_left_running) << row.workers;
    // Last, the interruption (which cases it names is the next test's).
    ASSERT_FALSE(formatter.events.empty());
    EXPECT_TRUE(formatter.events.back().starts_with("interrupted")) << formatter.events.back();
    // Removed so that the rest can be compared exactly, whatever names the interruption listed.
    formatter.events.pop_back();
    EXPECT_EQ(formatter.events, row.events) << row.workers;
    EXPECT_EQ(g_runs, row.workers == 1 ? 1 : 0);  // c_pass never ran
  }
}

// The report is told which cases the interruption cut short, before the
// runner waits for them, and so is the caller.
TEST_F(CaseRunnerTest, AnInterruptedRunNamesTheCasesStillRunning) {
  Cancellation cancellation;
  g_cancellation = &cancellation;
  // One worker for each case, so the waiting and the interrupting case are both under way when the
  // cancel comes.
  CaseRunSettings settings = with_workers(4);
  settings.cancellation = &cancellation;
  CaseDescriptor ignored = make("d_ignored", &passing);
  ignored.ignore = true;
  const CaseRunResult result =
      run({make("a_pass", &passing), make("b_wait", &waiting_for_interruption),
           make("c_interrupt", &interrupting_and_lingering), ignored},
          settings);
  ASSERT_TRUE(result.interrupted);
  // `a_pass` was reported before the cancel and the ignored case never started, so neither is
  // listed.
  EXPECT_EQ(result.still_running, (std::vector<std::string>{"b_wait", "c_interrupt"}));
  ASSERT_FALSE(formatter.events.empty());
  EXPECT_EQ(formatter.events.back(), "interrupted b_wait c_interrupt");
}

// A report that can no longer be written interrupts the run the same way
// before the write error stops it.
TEST_F(CaseRunnerTest, AReportWriteErrorCancelsTheRunningCasesAndWaitsForThem) {
  Cancellation cancellation;
  g_cancellation = &cancellation;
  g_waiter_ended = false;
  CaseRunSettings settings = with_workers(2);
  settings.cancellation = &cancellation;
  // Throws on the first reported result, from inside the formatter, as a closed pipe would make a
  // real report do.
  formatter.on_result = [](const CompletedCase&) {
    throw std::system_error(EPIPE, std::system_category());
  };
  EXPECT_THROW(run({make("a_wait", &waiting_for_interruption), make("b_pass", &passing)}, settings),
               std::system_error);
  // No body in this registry cancels, so the request must have come from the run itself, and
  // `a_wait` could end only through it.
  EXPECT_TRUE(cancellation.cancelled());
  EXPECT_TRUE(g_waiter_ended);  // it ended before the error left the run
}

TEST_F(CaseRunnerTest, AtTheThreadLimitCasesRunOnTheRunnerThread) {
  g_runner_tid = os_thread_id();
  CaseRunSettings settings = with_workers(2);
  // Refuses every thread with the error of a reached thread limit. The run is expected to go on
  // and take the cases on its own thread, one after the other.
  settings.create_thread = [](const ThreadRequest&, std::error_code& error) {
    error = test::thread_limit_refusal();
    return OsThreadPtr();
  };
  const std::vector<CaseDescriptor> registry = {make("here_a", &on_which_thread),
                                                make("here_b", kFailingCheck)};
  run(registry, settings);
  EXPECT_FALSE(g_ran_elsewhere);
  ASSERT_EQ(formatter.results.size(), 2u);
  EXPECT_EQ(verdict_word(formatter.results[0].verdict), "ok");
  // Still captured, and named after the case.
  EXPECT_NE(formatter.results[1].output.find("thread 'here_b' ("), std::string::npos);
}

TEST_F(CaseRunnerTest, AnyOtherThreadRefusalStopsTheRun) {
  // The defaults have one worker, so this also shows that a single worker gets its case threads
  // through `create_thread`.
  CaseRunSettings settings;
  settings.create_thread = [](const ThreadRequest&, std::error_code& error) {
    error = test::other_thread_refusal().error;
    return OsThreadPtr();
  };
  try {
    run({make("never", &passing)}, settings);
    // Reached only if no `RunStop` was thrown.
    FAIL() << "the run went on";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.what(),
              "failed to spawn thread to run test: " + test::other_thread_refusal().text);
  }
  // Unlike at the thread limit, the case must not be run on the runner's thread instead.
  EXPECT_EQ(g_runs, 0);
}

// Starts the thread as usual but makes it look as if it ended abnormally
// after its body (which sends the result) returned.
OsThreadPtr create_ending_abnormally(const ThreadRequest& request, std::error_code& error) {
  // A thread entry takes a single pointer, so the real entry and its argument travel together in
  // one object.
  struct Wrapped {
    bool (*entry)(void*);
    void* argument;
  };
  // Handed over to the new thread, which frees it through the `unique_ptr` in its entry.
  auto* wrapped = new Wrapped{request.entry, request.argument};
  return create_os_thread({request.name, request.stack_size,
                           [](void* raw) {
                             std::unique_ptr<Wrapped> w(static_cast<Wrapped*>(raw));
                             w->entry(w->argument);
                             // The real entry has already sent the result; its own return value is
                             // dropped, and true is what marks the thread as ended abnormally.
                             return true;
                           },
                           wrapped},
                          error);
}

TEST_F(CaseRunnerTest, AThreadEndingAbnormallyAfterSendingAPassFailsWithANote) {
  CaseRunSettings settings = with_workers(1);
  settings.create_thread = create_ending_abnormally;
  run({make("a_pass", &passing), make("b_fail", &failing_outcome)}, settings);
  // With one worker the events alternate after the opening "run 2": starts at 1 and 3, results at
  // 2 and 4.
  EXPECT_EQ(formatter.events[2], "a_pass failed: panicked after reporting success");
  EXPECT_EQ(formatter.events[4], "b_fail failed");  // a failure keeps its verdict
  ASSERT_EQ(formatter.final_tally.failures.size(), 2u);
  // The note has its own field and is not mixed into what the case printed.
  EXPECT_EQ(formatter.final_tally.failures[0].output, "");
  EXPECT_EQ(formatter.final_tally.failures[0].note, "panicked after reporting success");
}

TEST_F(CaseRunnerTest, ASeedStartsTheCasesInTheShuffledOrder) {
  std::vector<CaseDescriptor> registry;
  std::vector<std::string_view> names = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
  for (std::string_view name : names) registry.push_back(make(name, &passing));
  // `shuffle` stays unset: a seed alone is enough to shuffle.
  options.shuffle_seed = 12345;
  run(registry);
  std::vector<std::string> expected = {"run 6 seed 12345"};
  // The expectation comes from the same `shuffled_order`, so this checks that the run follows that
  // order for its names and seed, not what the permutation is.
  for (std::size_t index : shuffled_order(names, 12345)) {
    expected.push_back("start " + std::string(names[index]));
    expected.push_back(std::string(names[index]) + " ok");
  }
  expected.push_back("finish");
  EXPECT_EQ(formatter.events, expected);
  // The shuffled order is not the registry order for this seed.
  EXPECT_NE(formatter.events[1], "start alpha");
}

TEST_F(CaseRunnerTest, ShuffleWithoutASeedTakesOneFromTheClock) {
  options.shuffle = true;
  // The seed is the time in nanoseconds since 1970, so clock readings before and after the run
  // must enclose it.
  const auto before = std::chrono::system_clock::now().time_since_epoch();
  run({make("only", &passing)});
  const auto after = std::chrono::system_clock::now().time_since_epoch();
  ASSERT_EQ(formatter.events[0].rfind("run 1 seed ", 0), 0u);
  // "run 1 seed " is 11 characters long; the digits start right behind it.
  const std::uint64_t seed = std::stoull(formatter.events[0].substr(11));
  EXPECT_GE(seed, static_cast<std::uint64_t>(std::chrono::nanoseconds(before).count()));
  EXPECT_LE(seed, static_cast<std::uint64_t>(std::chrono::nanoseconds(after).count()));
}

TEST_F(CaseRunnerTest, TheLogLineIsWrittenBeforeTheFormatterReports) {
  // `mkstemp` writes the chosen name over the X's, so the path has to be a writable array. Only
  // the name is needed, so its descriptor is closed at once.
  char path[] = "/tmp/run_loop_logXXXXXX";
  ::close(::mkstemp(path));
  std::vector<std::string> seen_in_log;
  // Reads the file while the log is still open, so a line counts only if it has reached the file
  // and is not waiting in a buffer.
  formatter.on_result = [&](const CompletedCase&) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    seen_in_log.push_back(text.str());
  };
  {
    // The inner block closes the log before the file is removed.
    ResultLog log(path);
    run({make("a_pass", &passing), make("b_fail", &failing_outcome)}, with_workers(1), &log);
  }
  ::unlink(path);
  // One snapshot for each result: the first holds one line, the second both.
  EXPECT_EQ(seen_in_log, (std::vector<std::string>{"ok a_pass\n", "ok a_pass\nfailed b_fail\n"}));
}

TEST_F(CaseRunnerTest, BenchmarksRunAfterTheCasesInBenchmarkModeElseAsPlainCases) {
  const std::vector<CaseDescriptor> registry = {make_bench("a_bench", &counting_bench),
                                                make("b_case", &passing)};
  run(registry);
  EXPECT_EQ(formatter.events, (std::vector<std::string>{"run 2", "start a_bench", "a_bench ok",
                                                        "start b_case", "b_case ok", "finish"}));
  EXPECT_EQ(g_runs, 2);  // the benchmark's body once, the case once

  formatter = RecordingFormatter{};
  // Now the benchmark comes second although it is first in the registry, and even with two workers
  // it starts only after the case has been reported.
  options.run_benchmarks = true;
  run(registry, with_workers(2));
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 2", "start b_case", "b_case ok", "start a_bench",
                                      "a_bench measured", "finish"}));
  EXPECT_EQ(formatter.final_tally.measured, 1u);
  // The benchmark finishes last of the two, so its result has index 1; `std::get` throws if the
  // verdict is another one.
  const auto& measured = std::get<Measured>(formatter.results[1].verdict);
  EXPECT_GE(measured.samples.median_ns, 0.0);
  // Holds on a machine of any speed: durations are not negative, so their sum cannot be below
  // their median.
  EXPECT_GE(measured.samples.sum_ns, measured.samples.median_ns);
}

TEST_F(CaseRunnerTest, EnforcedTimeLimitsFailACriticalCase) {
  CaseDescriptor quick = make("quick", &passing);
  // The limits go by test type, so the case needs the type whose limit is set below.
  quick.test_type = TestType::unit;
  TimeLimits limits;
  limits.unit = {0ms, 0ms};  // every duration is critical
  limits.enforce = true;
  options.time_limits = limits;
  run({quick});
  ASSERT_EQ(formatter.results.size(), 1u);
  // The body itself passes; the verdict comes from the limit alone.
  EXPECT_EQ(verdict_word(formatter.results[0].verdict), "time limit");
  EXPECT_TRUE(formatter.results[0].duration.has_value());
  EXPECT_EQ(formatter.final_tally.time_limit_failures.size(), 1u);
  // The one case counts both as a time limit failure and among the failed.
  EXPECT_EQ(formatter.final_tally.failed, 1u);
}

// A failed case runs again, up to the retries, announced and reported once;
// one that passes on a later attempt is flaky and counts as passed. Each
// attempt's output stays with it. With one worker no attempt overlaps
// another case.
TEST_F(CaseRunnerTest, AFailedCaseRunsAgainAndAFlakyPassCountsAsPassed) {
  for (const std::size_t workers : {1u, 3u}) {
    formatter = RecordingFormatter{};
    g_flaky_runs = 0;
    g_broken_runs = 0;
    g_most_running = 0;
    // Descriptors are followed only while the run lasts.
    formatter.on_result = [](const CompletedCase& completed) {
      const std::string_view name = completed.descriptor->name;
      // `a_flaky` fails once and passes on 2, `b_broken` uses its first run and both retries,
      // which makes 3, and `c_pass` needs 1.
      const std::size_t attempt = name == "a_flaky" ? 2 : name == "b_broken" ? 3 : 1;
      EXPECT_EQ(completed.attempt(), attempt) << name;
      EXPECT_EQ(completed.is_flaky(), name == "a_flaky") << name;
      // Only failed attempts lead to another one, so each earlier attempt must hold a failure of
      // the same descriptor.
      for (const CompletedCase& earlier : completed.earlier_attempts) {
        EXPECT_EQ(verdict_word(earlier.verdict), "failed") << name;
        EXPECT_EQ(earlier.descriptor, completed.descriptor) << name;
      }
    };
    const CaseRunResult result = run({make("a_flaky", &passing_on_second_attempt),
                                      make("b_broken", &always_failing), make("c_pass", &passing)},
                                     with_retries(workers, 2));
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(g_flaky_runs, 2) << workers;
    EXPECT_EQ(g_broken_runs, 3) << workers;
    // With three workers starts and results may interleave differently each time, so the exact
    // events are compared for one worker only.
    if (workers == 1) {
      EXPECT_EQ(g_most_running, 1);
      EXPECT_EQ(formatter.events, (std::vector<std::string>{
                                      "run 3", "start a_flaky", "a_flaky ok", "start b_broken",
                                      "b_broken failed", "start c_pass", "c_pass ok", "finish"}));
    }
    const RunTally& tally = formatter.final_tally;
    // `c_pass` and the flaky case; the latter is counted under `flaky` as well.
    EXPECT_EQ(tally.passed, 2u) << workers;
    EXPECT_EQ(tally.failed, 1u) << workers;
    EXPECT_EQ(tally.flaky, 1u) << workers;
    EXPECT_EQ(tally.retries, 2u) << workers;
    ASSERT_EQ(tally.flaky_cases.size(), 1u) << workers;
    ASSERT_EQ(tally.flaky_cases[0].earlier_attempts.size(), 1u);
    EXPECT_EQ(tally.flaky_cases[0].earlier_attempts[0].output, "attempt 1\n");
    ASSERT_EQ(tally.failures.size(), 1u);
    EXPECT_EQ(tally.failures[0].output, "attempt 3\n");
    ASSERT_EQ(tally.failures[0].earlier_attempts.size(), 2u);
    // Earlier attempts stand oldest first, so index 1 is the second attempt, and the final one is
    // the failure entry itself.
    EXPECT_EQ(tally.failures[0].earlier_attempts[1].output, "attempt 2\n");
    EXPECT_EQ(formatter.results.size(), 3u);
  }
}

TEST_F(CaseRunnerTest, WithoutRetriesAFailedCaseRunsOnce) {
  run({make("a_flaky", &passing_on_second_attempt), make("b_broken", &always_failing)});
  EXPECT_EQ(g_flaky_runs, 1);
  EXPECT_EQ(g_broken_runs, 1);
  EXPECT_EQ(formatter.final_tally.failed, 2u);
  EXPECT_EQ(formatter.final_tally.flaky, 0u);
  for (const CompletedCase& completed : formatter.results) {
    EXPECT_TRUE(completed.earlier_attempts.empty());
  }
}

// Fail fast heeds a case's last attempt: a flaky case goes on, a case that
// failed every attempt stops the run.
TEST_F(CaseRunnerTest, FailFastStopsAtACaseThatFailedEveryAttempt) {
  // With one retry, `a_flaky` fails and then passes, so the run goes on. `b_broken` fails both of
  // its attempts, and `c_pass` is never started.
  options.fail_fast = true;
  run({make("a_flaky", &passing_on_second_attempt), make("b_broken", &always_failing),
       make("c_pass", &passing)},
      with_retries(1, 1));
  EXPECT_EQ(formatter.events,
            (std::vector<std::string>{"run 3", "start a_flaky", "a_flaky ok", "start b_broken",
                                      "b_broken failed", "finish"}));
  EXPECT_EQ(g_broken_runs, 2);
}

// Strict: a run whose only trouble is a flaky case fails.
TEST_F(CaseRunnerTest, AFlakyCaseFailsTheRunWhenFlakyCasesFail) {
  CaseRunSettings settings = with_retries(1, 1);
  // The lenient run comes first with the same case, so the setting alone makes the difference
  // below.
  EXPECT_TRUE(run({make("a_flaky", &passing_on_second_attempt)}, settings).succeeded);
  settings.flaky_fails = true;
  formatter = RecordingFormatter{};
  const CaseRunResult strict = run({make("a_flaky", &passing_on_second_attempt)}, settings);
  EXPECT_FALSE(strict.succeeded);
  // The strict run fails without turning the flaky case into a failed one; the tally still keeps
  // the two apart.
  EXPECT_EQ(formatter.final_tally.failed, 0u);
  EXPECT_EQ(formatter.final_tally.flaky, 1u);
}

TEST_F(CaseRunnerTest, SelectionCountsTheFilteredOut) {
  options.filters = {"keep"};
  run({make("keep_me", &passing), make("drop_me", &passing), make("keep_too", &passing)});
  // The announced count is taken after selection: two names contain "keep", and the third case
  // appears only under `filtered_out`.
  EXPECT_EQ(formatter.events.front(), "run 2");
  EXPECT_EQ(formatter.final_tally.filtered_out, 1u);
  EXPECT_EQ(formatter.final_tally.total, 2u);
}

}  // namespace
}  // namespace runner
