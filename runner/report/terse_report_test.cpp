/*
 * Drives the compact report through the calls a runner makes and compares the exact text that
 * comes out. Each test builds a run around a string output, calls the report's hooks in the order
 * run start, case results, run finish, and takes the text written since the last take. The first
 * tests cover marks, progress counts and benchmark lines, the fixture covers the sections and
 * summary at the end, and the last test covers listing. Colours appear in the expected text as
 * tags such as <green>, so a plain configuration yields bare marks.
 */
#include "runner/report/terse_report.hpp"

#include <gtest/gtest.h>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

using testing::benchmark_entry;
using testing::completed;
using testing::plain_case;
using testing::StringOutput;

using ReportRun = testing::ReportRun<TerseReport>;

// With colour off no tags are written, so expected strings can be counted in marks: 87 dots are
// exactly 87 characters.
const ReportConfig kPlain{.use_color = false, .several_workers = true, .name_width = 0};

TEST(TerseReport, MarksAreColouredAndFailuresNameTheCase) {
  ReportRun run({.use_color = true, .several_workers = true});
  const CaseDescriptor f = plain_case("f_case");
  run.report.on_run_start(4, std::nullopt);
  EXPECT_EQ(run.output.take(), "\nrunning 4 tests\n");
  run.results(".i", f);
  EXPECT_EQ(run.output.take(), "<green>.</><yellow>i</>");
  run.results("F", f);
  // Two marks are on the line, so the failure first closes it with a count. That count is 2/4 and
  // not 3/4, because the progress text is written before the failure itself is added to the
  // results.
  EXPECT_EQ(run.output.take(), " 2/4\nf_case --- <red>FAILED</>\n");
}

// Counts and columns move separately here: a failure adds to the results but never to the column.
// In the last row F makes one result, then 87 dots fill a line, so the count reads 88/90. The
// count also resets the column to 0, which is why a failure right after a full line adds no second
// count.
TEST(TerseReport, ProgressCountAfter87MarksAndBeforeFailureLines) {
  const CaseDescriptor f = plain_case("f");
  const std::string line87(87, '.');
  struct Row {
    const char* what;
    std::size_t total;
    std::string results;
    std::string expected;
  };
  const Row rows[] = {
      {"a short run has no count", 15, std::string(15, '.'), std::string(15, '.')},
      {"86 marks stay on one line", 86, std::string(86, '.'), std::string(86, '.')},
      {"the 87th mark ends the line", 90, std::string(90, '.'), line87 + " 87/90\n..."},
      {"every line holds 87", 200, std::string(174, '.'),
       line87 + " 87/200\n" + line87 + " 174/200\n"},
      {"ignored marks count too", 88, std::string(86, '.') + "i.",
       std::string(86, '.') + "i 87/88\n."},
      {"a failure first needs no count", 3, "F..", "f --- FAILED\n.."},
      {"a failure mid-line ends it with the count", 4, "..N.", ".. 2/4\nf --- FAILED\n."},
      {"failures in a row", 3, "FTN", "f --- FAILED\nf --- FAILED\nf --- FAILED\n"},
      {"a failure after a full line needs no count", 88, line87 + "F",
       line87 + " 87/88\nf --- FAILED\n"},
      {"a failure restarts the column", 90, "F" + line87 + "..",
       "f --- FAILED\n" + line87 + " 88/90\n.."},
  };
  for (const Row& row : rows) {
    ReportRun run(kPlain);
    run.report.on_run_start(row.total, std::nullopt);
    // Drops the run start line, so that the comparison below sees only marks, counts and failure
    // lines.
    run.output.take();
    run.results(row.results, f);
    EXPECT_EQ(run.output.take(), row.expected) << row.what;
  }
}

TEST(TerseReport, OnlyABenchmarkWithOneWorkerWritesAHeadAtStart) {
  const CaseDescriptor a = plain_case("a");
  const CaseDescriptor b = benchmark_entry("b");
  const BenchSamples samples{.median_ns = 5, .deviation_ns = 1, .sum_ns = 0, .mib_per_second = 0};

  ReportRun one({.use_color = true, .several_workers = false, .name_width = 3});
  one.report.on_case_start(a);
  EXPECT_EQ(one.output.take(), "");
  one.report.on_case_start(b);
  // The result adds only the coloured word and the figures, as the head is already out. Both calls
  // are needed, in this order, to form the whole line.
  one.report.on_case_result(completed(b, Measured{samples}), RunTally{});
  // The name is padded to the width of 3, so "b" is followed by two spaces of padding and then the
  // separator.
  EXPECT_EQ(one.output.take(), "test b   ... <cyan>bench</>: 5 ns/iter (+/- 1)\n");

  // With several workers the head is held back until the result, so nothing can land between a
  // benchmark's name and its figures. The finished line is the same as with one worker.
  ReportRun several({.use_color = true, .several_workers = true, .name_width = 3});
  several.report.on_case_start(b);
  EXPECT_EQ(several.output.take(), "");
  several.report.on_case_result(completed(b, Measured{samples}), RunTally{});
  EXPECT_EQ(several.output.take(), "test b   ... <cyan>bench</>: 5 ns/iter (+/- 1)\n");

  several.report.on_case_timeout(a);
  EXPECT_EQ(several.output.take(), "test a has been running for over 60 seconds\n");
}

// Checks the text written after the last case. No results are fed in, so what is printed depends
// only on the announced total, the tally and the output setting.
class TerseRunFinish : public ::testing::Test {
 protected:
  // Finishes a report that shows passed cases' output when `show_output_`.
  std::string finish(std::size_t total, const RunTally& tally, bool* success = nullptr) {
    ReportRun run({.use_color = true, .several_workers = true, .show_output = show_output_});
    // The total must be announced even though its line is thrown away: the finish step compares it
    // with 1 before explaining an ignored case.
    run.report.on_run_start(total, std::nullopt);
    run.output.take();
    const bool answer = run.report.on_run_finish(tally);
    if (success) *success = answer;
    return run.output.take();
  }
  // Fills the counts but leaves the case lists empty. A test adds the lists it needs, which lets
  // counts and lists differ on purpose.
  static RunTally tally(std::size_t passed, std::size_t failed, std::size_t ignored) {
    RunTally result;
    result.passed = passed;
    result.failed = failed;
    result.ignored = ignored;
    result.filtered_out = 14;
    result.duration = std::chrono::milliseconds(5);
    return result;
  }
  // Repeats the fixed values from tally(): 14 filtered out, and 5 ms, which shows as 0.01s at two
  // decimals. Change both helpers together.
  static std::string summary(const char* word, std::size_t passed, std::size_t failed,
                             std::size_t ignored) {
    return std::string("\ntest result: ") + word + ". " + std::to_string(passed) + " passed; " +
           std::to_string(failed) + " failed; " + std::to_string(ignored) +
           " ignored; 0 measured; 14 filtered out; finished in 0.01s\n\n";
  }

  // Read afresh by each finish() call, so one test can compare both settings.
  bool show_output_ = false;
  const CaseDescriptor a_ = plain_case("a_case");
  const CaseDescriptor b_ = plain_case("b_case");
};

TEST_F(TerseRunFinish, FailuresSectionThenSummary) {
  RunTally result = tally(1, 2, 0);
  // The order and the empty output both matter: a_case is given second yet is listed first by
  // name, and having no output it gets no stdout block.
  result.failures = {{&b_, "b out"}, {&a_, ""}};
  bool success = true;
  EXPECT_EQ(finish(3, result, &success),
            "\nfailures:\n\n---- b_case stdout ----\nb out\n\nfailures:\n    a_case\n    b_case\n" +
                summary("<red>FAILED</>", 1, 2, 0));
  EXPECT_FALSE(success);
}

TEST_F(TerseRunFinish, TimeLimitFailuresAreCountedButNotListed) {
  // The failed count alone opens the failures section, so with an empty failures list its two
  // headings appear with no name below them.
  RunTally result = tally(0, 1, 0);
  result.time_limit_failures = {{&a_, "slow"}};
  EXPECT_EQ(finish(1, result), "\nfailures:\n\nfailures:\n" + summary("<red>FAILED</>", 0, 1, 0));
}

TEST_F(TerseRunFinish, SuccessesOnlyWhenShown) {
  RunTally result = tally(1, 0, 0);
  result.successes = {{&a_, "hello"}};
  bool success = false;
  EXPECT_EQ(finish(1, result, &success), summary("<green>ok</>", 1, 0, 0));
  EXPECT_TRUE(success);
  show_output_ = true;
  EXPECT_EQ(finish(1, result),
            "\nsuccesses:\n\n---- a_case stdout ----\nhello\n\nsuccesses:\n    a_case\n" +
                summary("<green>ok</>", 1, 0, 0));
}

TEST_F(TerseRunFinish, ALoneIgnoredCaseSaysWhy) {
  CaseDescriptor why = plain_case("why_case");
  why.ignore = true;
  why.ignore_message = "needs a network";
  CaseDescriptor silent = plain_case("silent_case");
  silent.ignore = true;

  RunTally alone = tally(0, 0, 1);
  alone.ignored_cases = {{&why, ""}};
  EXPECT_EQ(finish(1, alone), summary("<green>ok</>", 0, 0, 1) +
                                  "test: why_case, ignore_message: needs a network\n\n");

  RunTally no_message = tally(0, 0, 1);
  no_message.ignored_cases = {{&silent, ""}};
  EXPECT_EQ(finish(1, no_message), summary("<green>ok</>", 0, 0, 1));

  // One case is ignored here too, and it has a message, but the total of 2 keeps the explanation
  // out.
  RunTally among_others = tally(1, 0, 1);
  among_others.ignored_cases = {{&why, ""}};
  EXPECT_EQ(finish(2, among_others), summary("<green>ok</>", 1, 0, 1));
}

TEST(TerseListing, LinesOnlyNoEnd) {
  ReportRun run(kPlain);
  const CaseDescriptor a = plain_case("a_case");
  const CaseDescriptor b = benchmark_entry("b_bench");
  run.report.on_listing_start();
  run.report.on_listed_case(a);
  run.report.on_listed_case(b);
  // The counts passed in leave no trace, so the output ends with the last listed case.
  run.report.on_listing_end(1, 1, 0);
  EXPECT_EQ(run.output.take(), "a_case: test\nb_bench: benchmark\n");
}

}  // namespace
}  // namespace runner
