/*
 * Feeds hand-made events to a PrettyReport and compares the text it writes with literals. Colours
 * appear in the captured text as tags such as <green> and </>, so one comparison covers both
 * wording and colour. Taking the output also empties it, which lets a test check what each single
 * event wrote. The tests of the run's end fill a tally by hand and pass it straight to the finish
 * event, so the counts and lists in it need not come from reported cases.
 */
#include "runner/report/pretty_report.hpp"

#include <gtest/gtest.h>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

using namespace std::chrono_literals;
using testing::benchmark_entry;
using testing::completed;
using testing::plain_case;
using testing::StringOutput;

using ReportRun = testing::ReportRun<PrettyReport>;

// Time limits are not set here, so reports built from this configuration write no duration part. A
// name width of 0 leaves names without padding.
ReportConfig coloured(bool several_workers, std::size_t name_width = 0) {
  return {.use_color = true, .several_workers = several_workers, .name_width = name_width};
}

CaseDescriptor with_expected_failure() {
  CaseDescriptor descriptor = plain_case("a");
  // The head gains " - should panic" from this; the expected text "boom" does not show up in it.
  descriptor.expected_failure = {ExpectedFailureKind::containing, "boom"};
  return descriptor;
}
CaseDescriptor compile_fail_case() {
  CaseDescriptor descriptor = plain_case("a");
  descriptor.compile_fail = true;
  return descriptor;
}
CaseDescriptor no_run_case() {
  CaseDescriptor descriptor = plain_case("a");
  descriptor.no_run = true;
  return descriptor;
}
CaseDescriptor ignored_case(const char* message) {
  // Starts from a case with an expected failure on purpose: the expected heads read "test a ... ",
  // so an ignored case must not carry the " - should panic" mark.
  CaseDescriptor descriptor = with_expected_failure();
  descriptor.ignore = true;
  descriptor.ignore_message = message;
  return descriptor;
}

TEST(PrettyReport, ResultLineForEveryVerdictModeAndWorkerStyle) {
  const BenchSamples samples{
      .median_ns = 1234, .deviation_ns = 56, .sum_ns = 0, .mib_per_second = 0};
  struct Row {
    CaseDescriptor descriptor;
    CaseVerdict verdict;
    const char* head;
    const char* rest;
  };
  // The head and the rest are kept apart because one worker writes them in two events. The width
  // of 5 used below shows only in the benchmark row, where "b" is filled up to five characters
  // before " ... "; the other names stay unpadded.
  const Row rows[] = {
      {plain_case("a"), Passed{}, "test a ... ", "<green>ok</>\n"},
      {plain_case("a"), Failed{}, "test a ... ", "<red>FAILED</>\n"},
      {plain_case("a"), FailedWithNote{"note"}, "test a ... ", "<red>FAILED</>\n"},
      {plain_case("a"), FailedTimeLimit{}, "test a ... ", "<red>FAILED (time limit exceeded)</>\n"},
      {plain_case("a"), Ignored{}, "test a ... ", "<yellow>ignored</>\n"},
      {ignored_case(nullptr), Ignored{}, "test a ... ", "<yellow>ignored</>\n"},
      {ignored_case("needs a network"), Ignored{}, "test a ... ",
       "<yellow>ignored, needs a network</>\n"},
      {with_expected_failure(), Passed{}, "test a - should panic ... ", "<green>ok</>\n"},
      {compile_fail_case(), Passed{}, "test a - compile fail ... ", "<green>ok</>\n"},
      {no_run_case(), Passed{}, "test a - compile ... ", "<green>ok</>\n"},
      {benchmark_entry("b"), Measured{samples}, "test b     ... ",
       "<cyan>bench</>: 1,234 ns/iter (+/- 56)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.head) + row.rest);
    {
      ReportRun one_worker(coloured(false, 5));
      one_worker.report.on_case_start(row.descriptor);
      EXPECT_EQ(one_worker.output.take(), row.head) << "the head comes before the case runs";
      one_worker.report.on_case_result(completed(row.descriptor, row.verdict), RunTally{});
      EXPECT_EQ(one_worker.output.take(), row.rest);
    }
    {
      // Here the start event must write nothing, and the result event must write head and rest
      // together, so both worker styles end up with the same full line.
      ReportRun several_workers(coloured(true, 5));
      several_workers.report.on_case_start(row.descriptor);
      EXPECT_EQ(several_workers.output.take(), "");
      several_workers.report.on_case_result(completed(row.descriptor, row.verdict), RunTally{});
      EXPECT_EQ(several_workers.output.take(), std::string(row.head) + row.rest);
    }
  }
}

TEST(PrettyReport, ColourOnlyWhenOnAndResetEvenWhenTheColourIsMissing) {
  const CaseDescriptor a = plain_case("a");
  struct Row {
    bool use_color;
    bool can_color;
    const char* expected;
  };
  // In the second row colour is wanted but the output cannot set it: no opening tag appears, yet
  // the reset is still written, which leaves a lone "</>". In the third row colour is off, so
  // neither is written.
  const Row rows[] = {
      {true, true, "test a ... <red>FAILED</>\n"},
      {true, false, "test a ... FAILED</>\n"},
      {false, true, "test a ... FAILED\n"},
  };
  for (const Row& row : rows) {
    ReportRun run({.use_color = row.use_color, .several_workers = true}, row.can_color);
    run.report.on_case_result(completed(a, Failed{}), RunTally{});
    EXPECT_EQ(run.output.take(), row.expected);
  }
}

TEST(PrettyReport, DurationColouredByTheLimitsOfTheCaseKind) {
  CaseDescriptor unit = plain_case("u");
  unit.test_type = TestType::unit;               // 50 ms warn, 100 ms critical
  CaseDescriptor integration = plain_case("i");  // 500 ms warn, 1000 ms critical
  CaseDescriptor unknown = plain_case("x");
  unknown.test_type = TestType::unknown;  // 60 s warn, 120 s critical

  struct Row {
    // Rows point at the descriptors above, which must therefore live as long as the table.
    const CaseDescriptor* descriptor;
    std::optional<std::chrono::nanoseconds> duration;
    bool use_color;
    const char* expected;
  };
  // The limits are compared with the duration itself, not with the rounded text: 49'999'999 ns
  // prints as 0.050s but stays uncoloured, while exactly 50 ms is yellow, so a limit counts as
  // reached when it is met. The space before "<" lies inside the colour tags because it is part of
  // the coloured text. 1234567 us is 1.234567 s and rounds to 1.235s.
  const Row rows[] = {
      {&unit, 49'999'999ns, true, "test u ... <green>ok</> <0.050s>\n"},
      {&unit, 50ms, true, "test u ... <green>ok</><yellow> <0.050s></>\n"},
      {&unit, 100ms, true, "test u ... <green>ok</><red> <0.100s></>\n"},
      {&unit, 100ms, false, "test u ... ok <0.100s>\n"},
      {&integration, 600ms, true, "test i ... <green>ok</><yellow> <0.600s></>\n"},
      {&integration, 1234567us, true, "test i ... <green>ok</><red> <1.235s></>\n"},
      {&unknown, 61s, true, "test x ... <green>ok</><yellow> <61.000s></>\n"},
      {&unit, std::nullopt, true, "test u ... <green>ok</>\n"},
  };
  for (const Row& row : rows) {
    // Default limits are used, the ones noted beside the descriptors above. Several workers are
    // set so that the result event alone writes the full line, without a start event.
    ReportRun run(
        {.use_color = row.use_color, .several_workers = true, .time_limits = TimeLimits{}});
    CompletedCase result = completed(*row.descriptor, Passed{});
    result.duration = row.duration;
    run.report.on_case_result(result, RunTally{});
    EXPECT_EQ(run.output.take(), row.expected);
  }

  // 200 ms would be red for a unit case, so the bare line shows that the duration depends on
  // limits being set.
  ReportRun untimed(coloured(true));
  CompletedCase result = completed(unit, Passed{});
  result.duration = 200ms;
  untimed.report.on_case_result(result, RunTally{});
  EXPECT_EQ(untimed.output.take(), "test u ... <green>ok</>\n") << "no limits, no duration part";
}

TEST(PrettyReport, RunStartAndTimeoutLines) {
  ReportRun run(coloured(true));
  const std::pair<std::size_t, const char*> counts[] = {
      {0, "\nrunning 0 tests\n"}, {1, "\nrunning 1 test\n"}, {15, "\nrunning 15 tests\n"}};
  for (const auto& [count, expected] : counts) {
    run.report.on_run_start(count, std::nullopt);
    EXPECT_EQ(run.output.take(), expected);
  }
  // This seed is the largest 64-bit unsigned value; a signed conversion on the way would print it
  // as -1.
  run.report.on_run_start(2, 18446744073709551615u);
  EXPECT_EQ(run.output.take(), "\nrunning 2 tests (shuffle seed: 18446744073709551615)\n");

  const CaseDescriptor slow = plain_case("slow_case");
  run.report.on_case_timeout(slow);
  EXPECT_EQ(run.output.take(), "test slow_case has been running for over 60 seconds\n");
}

// Holds the descriptors as members because the tallies only point at them, and they must still
// exist when the report is finished. A test that wants the output of passed cases sets
// show_output_ before it calls finish.
class PrettyRunFinish : public ::testing::Test {
 protected:
  // The ignored and filtered counts differ from each other and from zero, so swapped numbers would
  // show in the summary. The duration of 1.23456789 s appears there as 1.23s.
  RunTally tally(std::size_t passed, std::size_t failed) {
    RunTally result;
    result.passed = passed;
    result.failed = failed;
    result.ignored = 1;
    result.measured = 0;
    result.filtered_out = 3;
    result.duration = 1'234'567'890ns;
    return result;
  }
  // Finishes a report that shows passed cases' output when `show_output_`.
  std::string finish(const RunTally& result, bool* success = nullptr) {
    ReportConfig config = coloured(true);
    config.show_output = show_output_;
    // A new report for each call means that the returned text holds nothing but what the finish
    // event wrote. The answer is passed out only when the caller gives a place for it.
    ReportRun run(config);
    const bool answer = run.report.on_run_finish(result);
    if (success) *success = answer;
    return run.output.take();
  }

  bool show_output_ = false;
  const CaseDescriptor a_ = plain_case("a_case");
  const CaseDescriptor b_ = plain_case("b_case");
  const CaseDescriptor c_ = plain_case("c_case");
};

TEST_F(PrettyRunFinish, SuccessIsTheSummaryAlone) {
  RunTally result = tally(2, 0);
  // The tally does hold output of a passed case, so its absence from the expected text shows that
  // show_output_ decides, not an empty list.
  result.successes = {{&a_, "printed"}};
  bool success = false;
  EXPECT_EQ(finish(result, &success),
            "\ntest result: <green>ok</>. 2 passed; 0 failed; 1 ignored; 0 measured; "
            "3 filtered out; finished in 1.23s\n\n");
  EXPECT_TRUE(success);
}

TEST_F(PrettyRunFinish, FailuresShowTheirOutputInArrivalOrderAndNamesSorted) {
  RunTally result = tally(0, 3);
  // The arrival order c, a, b is neither sorted nor reversed, so the two orders can be told apart:
  // output blocks follow arrival, the name list is alphabetical. a_case has no output and gets no
  // block, only a name. A newline is added after each output as it stands, so "c said\n" is
  // followed by an empty line and "b said" is not.
  result.failures = {{&c_, "c said\n"}, {&a_, ""}, {&b_, "b said"}};
  bool success = true;
  EXPECT_EQ(finish(result, &success),
            "\nfailures:\n"
            "\n"
            "---- c_case stdout ----\nc said\n\n"
            "---- b_case stdout ----\nb said\n"
            "\nfailures:\n"
            "    a_case\n    b_case\n    c_case\n"
            "\ntest result: <red>FAILED</>. 0 passed; 3 failed; 1 ignored; 0 measured; "
            "3 filtered out; finished in 1.23s\n\n");
  EXPECT_FALSE(success);
}

TEST_F(PrettyRunFinish, SectionsPerListAndTheirOrder) {
  struct Row {
    const char* what;
    bool show_output;
    std::vector<ReportedCase> successes, failures, time_limit_failures;
    const char* sections;
  };
  // Each row gives the text expected before the summary. A section has its title twice, first
  // above the output blocks and again above the names, and the first title stays even when no case
  // in the list has output. The two failure kinds form separate sections, with the time limits
  // second.
  const Row rows[] = {
      {"no output anywhere: no blocks",
       false,
       {},
       {{&a_, ""}},
       {},
       "\nfailures:\n\nfailures:\n    a_case\n"},
      {"time limits only",
       false,
       {},
       {},
       {{&b_, "slow"}},
       "\nfailures (time limit exceeded):\n\n---- b_case stdout ----\nslow\n"
       "\nfailures (time limit exceeded):\n    b_case\n"},
      {"both kinds",
       false,
       {},
       {{&a_, ""}},
       {{&b_, ""}},
       "\nfailures:\n\nfailures:\n    a_case\n"
       "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    b_case\n"},
      {"successes first when shown",
       true,
       {{&c_, "ok text"}},
       {{&a_, ""}},
       {},
       "\nsuccesses:\n\n---- c_case stdout ----\nok text\n\nsuccesses:\n    c_case\n"
       "\nfailures:\n\nfailures:\n    a_case\n"},
      {"successes hidden",
       false,
       {{&c_, "ok text"}},
       {{&a_, ""}},
       {},
       "\nfailures:\n\nfailures:\n    a_case\n"},
      {"successes shown even when all passed",
       true,
       {{&a_, ""}},
       {},
       {},
       "\nsuccesses:\n\nsuccesses:\n    a_case\n"},
  };
  for (const Row& row : rows) {
    // Time limit failures have to count as failed too, since the report skips both failure
    // sections when the count is zero.
    const bool failed = !row.failures.empty() || !row.time_limit_failures.empty();
    RunTally result = tally(1, failed ? 1 : 0);
    show_output_ = row.show_output;
    result.successes = row.successes;
    result.failures = row.failures;
    result.time_limit_failures = row.time_limit_failures;
    const std::string text = finish(result);
    // The leading newline belongs to the summary, so the cut below leaves exactly the sections.
    const std::string summary =
        failed ? "\ntest result: <red>FAILED</>" : "\ntest result: <green>ok</>";
    // Must stop the test when the summary is not found: the position is used below to cut the
    // text, and npos would keep all of it.
    ASSERT_NE(text.find(summary), std::string::npos) << row.what;
    EXPECT_EQ(text.substr(0, text.find(summary)), row.sections) << row.what;
  }
}

TEST_F(PrettyRunFinish, InvalidUtf8InCapturedOutputIsReplaced) {
  RunTally result = tally(0, 1);
  // The bytes ff and fe can never occur in UTF-8, and each becomes its own U+FFFD. The pair e2 82
  // is the start of a three-byte character cut short by the space, and becomes a single one. The
  // complete e2 82 ac is a valid character and must pass unchanged.
  result.failures = {{&a_, "bad \xff\xfe then \xe2\x82 end \xe2\x82\xac"}};
  const std::string text = finish(result);
  EXPECT_NE(text.find("bad \xEF\xBF\xBD\xEF\xBF\xBD then \xEF\xBF\xBD end \xe2\x82\xac\n"),
            std::string::npos)
      << text;
}

TEST(PrettyListing, LinesAndCountsWithSingulars) {
  ReportRun run(coloured(true));
  // Writes nothing in this format, as the check after the two cases confirms: their lines are the
  // whole output.
  run.report.on_listing_start();
  const CaseDescriptor a = plain_case("a_case");
  const CaseDescriptor b = benchmark_entry("b_bench");
  run.report.on_listed_case(a);
  run.report.on_listed_case(b);
  EXPECT_EQ(run.output.take(), "a_case: test\nb_bench: benchmark\n") << "never coloured";

  // The singular is used for exactly 1, so 0 takes the plural. The last row has no empty line in
  // front, because with nothing listed there is nothing to set the counts apart from.
  const std::tuple<std::size_t, std::size_t, const char*> ends[] = {
      {15, 0, "\n15 tests, 0 benchmarks\n"},
      {1, 1, "\n1 test, 1 benchmark\n"},
      {0, 2, "\n0 tests, 2 benchmarks\n"},
      {0, 0, "0 tests, 0 benchmarks\n"},
  };
  for (const auto& [tests, benchmarks, expected] : ends) {
    run.report.on_listing_end(tests, benchmarks, 0);
    EXPECT_EQ(run.output.take(), expected);
  }
}

}  // namespace
}  // namespace runner
