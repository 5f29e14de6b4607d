#include "runner/report/json_report.hpp"

#include <gtest/gtest.h>

#include "runner/report/report_test_output.hpp"
#include "test_support/row_name.hpp"

namespace runner {
namespace {

using testing::StringOutput;

using std::chrono::nanoseconds;

CaseDescriptor descriptor_named(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.source_path = "tests/golden_live.cpp";
  return descriptor;
}

const CaseDescriptor kPlain = descriptor_named("golden_list_empty");

CaseDescriptor ignored_with_message() {
  CaseDescriptor descriptor = descriptor_named("slow_case");
  descriptor.ignore = true;
  descriptor.ignore_message = "needs \"network\"";
  return descriptor;
}
const CaseDescriptor kIgnoredWithMessage = ignored_with_message();

struct ResultCase {
  const char* name;
  const CaseDescriptor* descriptor;
  CaseVerdict verdict;
  std::optional<nanoseconds> duration;
  std::string output;
  bool show_output;
  std::string_view line;
};

class JsonResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(JsonResultTest, WritesTheResultLine) {
  const ResultCase& c = GetParam();
  StringOutput output;
  JsonReport report(output, {.show_output = c.show_output});
  report.on_case_result(CompletedCase{0, c.descriptor, c.verdict, c.duration, c.output},
                        RunTally{});
  EXPECT_EQ(output.take(), std::string(c.line) + "\n") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, JsonResultTest,
    ::testing::Values(
        ResultCase{"passed hides its output", &kPlain, Passed{}, std::nullopt, "printed\n", false,
                   R"({ "type": "test", "name": "golden_list_empty", "event": "ok" })"},
        ResultCase{
            "passed shows output when asked", &kPlain, Passed{}, std::nullopt, "printed\n", true,
            R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "stdout": "printed\n" })"},
        ResultCase{
            "timed passed", &kPlain, Passed{}, nanoseconds{1'500'000}, "", true,
            R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "exec_time": 0.0015 })"},
        ResultCase{
            "failed carries its output", &kPlain, Failed{}, std::nullopt,
            "\nthread 'x' panicked at a.cpp:1:2:\n\"boom\"\tend\n", false,
            R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "stdout": "\nthread 'x' panicked at a.cpp:1:2:\n\"boom\"\tend\n" })"},
        ResultCase{
            "failed without output", &kPlain, Failed{}, nanoseconds{2'000'000'000}, "", false,
            R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 2 })"},
        ResultCase{
            "note stays out of stdout", &kPlain, FailedWithNote{"panicked after reporting success"},
            std::nullopt, "out", false,
            R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "stdout": "out", "message": "panicked after reporting success" })"},
        ResultCase{
            "note is escaped", &kPlain,
            FailedWithNote{"panic did not contain expected string\n      panic message: \"a\""},
            std::nullopt, "", false,
            R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "message": "panic did not contain expected string\n      panic message: \"a\"" })"},
        ResultCase{
            "time limit", &kPlain, FailedTimeLimit{}, nanoseconds{1'000'000'000}, "", false,
            R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 1, "reason": "time limit exceeded" })"},
        ResultCase{"ignored without message", &kPlain, Ignored{}, std::nullopt, "", false,
                   R"({ "type": "test", "name": "golden_list_empty", "event": "ignored" })"},
        ResultCase{
            "ignored with message", &kIgnoredWithMessage, Ignored{}, std::nullopt, "", false,
            R"({ "type": "test", "name": "slow_case", "event": "ignored", "message": "needs \"network\"" })"},
        ResultCase{"output is read as UTF-8", &kPlain, Failed{}, std::nullopt,
                   "caf\xC3\xA9 \xFF\x01", false,
                   "{ \"type\": \"test\", \"name\": \"golden_list_empty\", \"event\": \"failed\", "
                   "\"stdout\": \"caf\xC3\xA9 \xEF\xBF\xBD\\u0001\" }"},
        // A note quotes the case's failure message, which may hold any bytes.
        ResultCase{"note is read as UTF-8", &kPlain, FailedWithNote{"panic message: \"\xFE\xC3\""},
                   std::nullopt, "", false,
                   "{ \"type\": \"test\", \"name\": \"golden_list_empty\", \"event\": \"failed\", "
                   "\"message\": \"panic message: \\\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\" }"},
        ResultCase{
            "benchmark with rate", &kPlain, Measured{BenchSamples{1234.5, 20, 99999, 12.25}},
            std::nullopt, "", false,
            R"({ "type": "bench", "name": "golden_list_empty", "median": 1234.5, "deviation": 20, "mib_per_second": 12.25 })"},
        ResultCase{
            "benchmark without rate", &kPlain, Measured{BenchSamples{7, 0.5, 70, 0}}, std::nullopt,
            "", false,
            R"({ "type": "bench", "name": "golden_list_empty", "median": 7, "deviation": 0.5 })"}),
    test_support::RowName());

TEST(JsonReportTest, WritesRunEventsInOrder) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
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
  tally.duration = nanoseconds{250'000'000};
  EXPECT_TRUE(report.on_run_finish(tally));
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

TEST(JsonReportTest, RunStartNamesTheSeedInUse) {
  StringOutput output;
  JsonReport report(output, ReportConfig{});
  report.on_run_start(15, 18446744073709551615u);
  EXPECT_EQ(output.take(),
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 15, "
            "\"shuffle_seed\": 18446744073709551615 }\n");
}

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
  bench.bench = [](Bencher&) {};
  report.on_listed_case(bench);
  report.on_listing_end(3, 1, 0);
  const std::string text = output.take();
  EXPECT_EQ(
      text.rfind(R"({ "type": "benchmark", "event": "discovered", "name": "parse_speed", )", 0), 0u)
      << text;
  EXPECT_NE(text.find(R"("tests": 3, "benchmarks": 1, "total": 4, "ignored": 0 })"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace runner
