/*
 * Feeds a JsonReport hand-built events and compares the text it writes with the expected JSON
 * lines. Each test makes its own StringOutput and report, calls the event methods directly in the
 * order a run or a listing would, and reads the text back with take(). No run loop is involved, so
 * the tallies and descriptors hold just what the test sets in them.
 */
#include "runner/report/json_report.hpp"

#include <gtest/gtest.h>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

using testing::StringOutput;

using std::chrono::nanoseconds;

// Sets only the name and one common source path. The line and column fields keep their defaults,
// which the listing test expects to see as 0.
CaseDescriptor descriptor_named(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.source_path = "tests/golden_live.cpp";
  return descriptor;
}

const CaseDescriptor kPlain = descriptor_named("golden_list_empty");

// The quotes in the message are there to be escaped: the listing must show them as \" inside the
// JSON string.
CaseDescriptor ignored_with_message() {
  CaseDescriptor descriptor = descriptor_named("slow_case");
  descriptor.ignore = true;
  descriptor.ignore_message = "needs \"network\"";
  return descriptor;
}
const CaseDescriptor kIgnoredWithMessage = ignored_with_message();

TEST(JsonReportTest, WritesRunEventsInOrder) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
  // Once C++ has read the escapes, the name holds one backslash and two plain quotes. The expected
  // text is a raw string, so the same escapes seen there are the JSON ones.
  CaseDescriptor odd = descriptor_named("back\\slash \"name\"");
  report.on_run_start(2, std::nullopt);
  report.on_case_start(kPlain);
  report.on_case_start(odd);
  report.on_case_timeout(odd);
  RunTally tally;
  tally.total = 2;
  tally.passed = 1;
  tally.ignored = 1;
  tally.filtered_out = 13;
  // 250,000,000 ns are a quarter of a second, hence "exec_time": 0.25 in both finish lines.
  tally.duration = nanoseconds{250'000'000};
  EXPECT_TRUE(report.on_run_finish(tally));
  // The same report finishes a second time: one failed case turns the event from "ok" to "failed"
  // and the answer from true to false.
  tally.failed = 1;
  tally.passed = 0;
  EXPECT_FALSE(report.on_run_finish(tally));
  EXPECT_EQ(output.take(),
            R"({ "type": "suite", "event": "started", "test_count": 2 }
{ "type": "test", "event": "started", "name": "golden_list_empty" }
{ "type": "test", "event": "started", "name": "back\\slash \"name\"" }
{ "type": "test", "event": "timeout", "name": "back\\slash \"name\"" }
{ "type": "suite", "event": "ok", "passed": 1, "failed": 0, "ignored": 1, "measured": 0, "filtered_out": 13, "exec_time": 0.25 }
{ "type": "suite", "event": "failed", "passed": 0, "failed": 1, "ignored": 1, "measured": 0, "filtered_out": 13, "exec_time": 0.25 }
)");
}

// The seed is the largest 64-bit unsigned value, so passing it through a signed or floating-point
// number would change the digits.
TEST(JsonReportTest, RunStartNamesTheSeedInUse) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
  report.on_run_start(15, 18446744073709551615u);
  EXPECT_EQ(output.take(),
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 15, "
            "\"shuffle_seed\": 18446744073709551615 }\n");
}

// The first case has a backslash in its path and a full span, the second a message and no span. In
// the closing line the total is tests plus benchmarks, 2 + 0 = 2; the one ignored case is not
// added to it.
TEST(JsonReportTest, ListsCasesWithTheirSourceSpan) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
  CaseDescriptor listed = descriptor_named("golden_list_empty");
  listed.source_path = "tests\\golden_live.cpp";
  listed.start_line = 42;
  listed.start_col = 9;
  listed.end_line = 42;
  listed.end_col = 26;
  report.on_listing_start();
  report.on_listed_case(listed);
  report.on_listed_case(kIgnoredWithMessage);
  report.on_listing_end(2, 0, 1);
  EXPECT_EQ(output.take(),
            R"({ "type": "suite", "event": "discovery" }
{ "type": "test", "event": "discovered", "name": "golden_list_empty", "ignore": false, "ignore_message": "", "source_path": "tests\\golden_live.cpp", "start_line": 42, "start_col": 9, "end_line": 42, "end_col": 26 }
{ "type": "test", "event": "discovered", "name": "slow_case", "ignore": true, "ignore_message": "needs \"network\"", "source_path": "tests/golden_live.cpp", "start_line": 0, "start_col": 0, "end_line": 0, "end_col": 0 }
{ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, "total": 2, "ignored": 1 }
)");
}

TEST(JsonReportTest, ListsBenchmarksByKind) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
  CaseDescriptor bench = descriptor_named("parse_speed");
  // A callable in this field is what makes the case a benchmark; the test never calls it.
  bench.bench = [](Bencher&) {};
  report.on_listed_case(bench);
  // The counts come from these arguments, not from the cases listed before: one was listed, yet
  // the total is 3 + 1 = 4.
  report.on_listing_end(3, 1, 0);
  const std::string text = output.take();
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(
      text.rfind(R"({ "type": "benchmark", "event": "discovered", "name": "parse_speed", )", 0), 0u)
      << text;
  EXPECT_NE(text.find(R"("tests": 3, "benchmarks": 1, "total": 4, "ignored": 0 })"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace runner
