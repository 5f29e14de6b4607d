/*
 * Checks the JUnit report at two levels: whole documents, by sending events to a JunitReport and
 * reading its StringOutput, and single elements, through junit_names and junit_testcase. The tests
 * play the part of the run loop, so they fill in the tally themselves, including the outputs that
 * the report looks up by descriptor address. For that reason the descriptors are named objects
 * that outlive the results pointing to them. The later tests turn the detail on and check places,
 * real durations and failure bodies.
 */
#include "runner/report/junit_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

using testing::StringOutput;

CaseDescriptor descriptor(std::string_view name, TestType type = TestType::integration) {
  CaseDescriptor d;
  d.name = name;
  d.test_type = type;
  return d;
}

// Besides the usual names, the table holds the edge cases: an integration name with "::" that
// stays whole, a unit name without "::", and a documentation name with extra blanks and a second "
// - ".
TEST(JunitNamesTest, DerivesClassAndNameFromTheKind) {
  struct Case {
    std::string_view name;
    TestType type;
    std::string_view classname;
    std::string_view test;
  };
  const Case cases[] = {
      {"golden_list_empty", TestType::integration, "integration", "golden_list_empty"},
      {"a::b", TestType::integration, "integration", "a::b"},
      {"parser::tokens::splits", TestType::unit, "parser::tokens", "splits"},
      {"lone", TestType::unit, kTopLevelClass, "lone"},
      {"src/lib.cpp - item::f (line 3)", TestType::doc_example, "src/lib.cpp", "item::f (line 3)"},
      {"  a.cpp   -   b - c  ", TestType::doc_example, "a.cpp", "b - c"},
      {"whatever", TestType::unknown, "unknown", "whatever"},
  };
  for (const Case& c : cases) {
    const JunitNames names = junit_names(descriptor(c.name, c.type));
    EXPECT_EQ(names.classname, c.classname) << c.name;
    EXPECT_EQ(names.name, c.test) << c.name;
  }
}

const CaseDescriptor kCase = descriptor("golden_list_empty");
// Split at "::" this gives class "parse" and a name holding <, >, & and quotes, so the document
// must escape each of them.
const CaseDescriptor kUnit = descriptor("parse::a<b>&\"c\"", TestType::unit);

TEST(JunitReportTest, WritesOneDocumentOnOneLineAtRunFinish) {
  StringOutput output;
  JunitReport report(output, ReportConfig{});
  const CaseDescriptor ignored = descriptor("ignored_case");
  const CaseDescriptor failing = descriptor("failing_case");
  report.on_run_start(3, 7u);
  EXPECT_EQ(output.take(), R"(<?xml version="1.0" encoding="UTF-8"?>)");
  report.on_case_start(kCase);
  report.on_case_start(failing);
  report.on_case_timeout(failing);
  report.on_case_start(ignored);
  RunTally tally;
  // The results arrive in an order that differs from their positions 2, 0, 1. The document follows
  // arrival, so the failing case comes before the passed one. The ignored case gets no element
  // without the detail and shows only in the skipped count.
  report.on_case_result(CompletedCase{2, &ignored, Ignored{}, std::nullopt, ""}, tally);
  report.on_case_result(CompletedCase{0, &failing, Failed{}, std::nullopt, "boom\n"}, tally);
  // The text "hidden" must not reach the document: passed output is not asked for, and the tally
  // has an empty string for this case.
  report.on_case_result(CompletedCase{1, &kCase, Passed{}, std::nullopt, "hidden"}, tally);
  EXPECT_EQ(output.take(), "") << "results are held until the run finishes";
  tally.total = 3;
  tally.passed = 1;
  tally.failed = 1;
  tally.ignored = 1;
  tally.filtered_out = 12;
  // The outputs come from the tally, as the run loop leaves them there.
  tally.failures = {{&failing, "boom\n"}};
  tally.successes = {{&kCase, ""}};
  tally.ignored_cases = {{&ignored, ""}};
  EXPECT_FALSE(report.on_run_finish(tally));
  // The line end in "boom\n" must come out as the reference &#xA; after the CDATA section, which
  // is what keeps the document on one line.
  EXPECT_EQ(
      output.take(),
      R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="1" tests="3" skipped="1" >)"
      R"(<testcase classname="integration" name="failing_case" time="0"><failure type="assert"/><system-out><![CDATA[boom]]>&#xA;</system-out></testcase>)"
      R"(<testcase classname="integration" name="golden_list_empty" time="0"/>)"
      R"(<system-out/><system-err/></testsuite></testsuites>)"
      "\n");
}

TEST(JunitReportTest, AnswersSuccessWhenNothingFailedAndForgetsResults) {
  StringOutput output;
  JunitReport report(output, ReportConfig{});
  RunTally tally;
  tally.total = 1;
  tally.passed = 1;
  report.on_run_start(1, std::nullopt);
  report.on_case_result(CompletedCase{0, &kCase, Passed{}, std::nullopt, ""}, tally);
  EXPECT_TRUE(report.on_run_finish(tally));
  // The second finish still writes a whole document and answers true, since the answer depends
  // only on the tally, but it has no results left to show.
  EXPECT_TRUE(report.on_run_finish(tally));
  const std::string text = output.take();
  // One line end closes each document, so two documents give two.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  // The first and last positions are equal only if the name does not occur twice.
  EXPECT_EQ(text.find("golden_list_empty"), text.rfind("golden_list_empty"))
      << "the second document repeats a result: " << text;
}

// A driver's time-out ended the run: the document holds what finished and
// names the cases that were still running as failed ones, and is whole.
TEST(JunitReportTest, AnInterruptedRunGetsAWholeDocumentNamingTheCasesStillRunning) {
  StringOutput output;
  JunitReport report(output, ReportConfig{});
  RunTally tally;
  tally.total = 4;
  report.on_run_start(4, std::nullopt);
  report.on_case_result(CompletedCase{0, &kCase, Passed{}, std::nullopt, ""}, tally);
  // One case passed and none failed, so the two failures expected below come from the cases still
  // running. The total stays at the 4 set above.
  tally.passed = 1;
  const CaseDescriptor hung = descriptor("golden_pulse_wait_too_short");
  // The second case brings its special characters along, so escaping is checked for interrupted
  // cases too.
  const CaseDescriptor* still_running[] = {&hung, &kUnit};
  report.on_run_interrupted(tally, still_running);
  EXPECT_EQ(
      output.take(),
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<testsuites><testsuite name="test" package="test" id="0" errors="0" failures="2" tests="4" skipped="0" >)"
      R"(<testcase classname="integration" name="golden_list_empty" time="0"/>)"
      R"(<testcase classname="integration" name="golden_pulse_wait_too_short" time="0">)"
      R"(<failure message="still running when the run was interrupted" type="interrupted"/></testcase>)"
      R"(<testcase classname="parse" name="a&lt;b&gt;&amp;&quot;c&quot;" time="0">)"
      R"(<failure message="still running when the run was interrupted" type="interrupted"/></testcase>)"
      R"(<system-out/><system-err/></testsuite></testsuites>)"
      "\n");
  // The output must be told once that the document is complete.
  EXPECT_EQ(output.completions(), 1);
}

// The text is given both in the result and in the tally, as a run with shown output would have it;
// the report reads the tally's copy.
TEST(JunitReportTest, ShowsPassedOutputOnlyWhenAsked) {
  StringOutput output;
  JunitReport report(output, {.show_output = true});
  report.on_case_result(CompletedCase{0, &kCase, Passed{}, std::nullopt, "seen"}, RunTally{});
  RunTally tally;
  tally.successes = {{&kCase, "seen"}};
  report.on_run_finish(tally);
  const std::string text = output.take();
  EXPECT_NE(text.find("<system-out><![CDATA[seen]]></system-out>"), std::string::npos) << text;
}

TEST(JunitReportTest, ListsInThePrettyForm) {
  struct Case {
    std::size_t tests;
    std::string_view ending;
  };
  // The rows cover the singular "1 test", the plural, and the empty listing, whose summary has no
  // blank line before it because no case precedes it.
  const Case cases[] = {{1, "\n1 test, 0 benchmarks\n"},
                        {2, "\n2 tests, 0 benchmarks\n"},
                        {0, "0 tests, 0 benchmarks\n"}};
  for (const Case& c : cases) {
    StringOutput output;
    JunitReport report(output, ReportConfig{});
    report.on_listing_start();
    for (std::size_t i = 0; i < c.tests; ++i) report.on_listed_case(kCase);
    report.on_listing_end(c.tests, 0, 0);
    std::string expected;
    for (std::size_t i = 0; i < c.tests; ++i) expected += "golden_list_empty: test\n";
    EXPECT_EQ(output.take(), expected + std::string(c.ending));
  }
}

// ---- the detail for CI readers (RUNNER_JUNIT_DETAIL) ----------------------

using namespace std::chrono_literals;

// The place 2:13 differs from the one given to a failure below (7:3), so a test can tell which of
// the two was written.
CaseDescriptor registered(std::string_view name) {
  CaseDescriptor d = descriptor(name);
  d.source_path = "src/cases.cpp";
  d.start_line = 2;
  d.start_col = 13;
  return d;
}

// The duration is left empty and only the elapsed time is set, so the expected time of 0.0015 s
// can come only from the 1500 microseconds here. Without a location the failure falls back to the
// place the case was registered at. The result points to the descriptor, which must outlive it.
CompletedCase failed_at(const CaseDescriptor& descriptor, std::string message,
                        std::optional<SourceLocation> where) {
  CompletedCase completed{0, &descriptor, Failed{}, std::nullopt, ""};
  completed.elapsed = 1500us;
  completed.failure = CaseFailure{std::make_shared<const std::string>(std::move(message)), where};
  return completed;
}

// GitLab shows the body, Azure DevOps and Jenkins the message: both start
// with the failure's first line, and the body goes on with the place and
// the whole text.
TEST(JunitDetailTest, AFailureShowsItsFirstLineAsMessageAndStartsItsBodyWithIt) {
  const CaseDescriptor failing = registered("failing");
  const CompletedCase completed = failed_at(failing, "assertion failed: sum\n  left: 2\n right: 3",
                                            SourceLocation{"src/cases.cpp", 7, 3});
  EXPECT_EQ(junit_testcase(completed, false, true),
            R"(<testcase classname="integration" name="failing" time="0.0015" )"
            R"(file="src/cases.cpp" line="7">)"
            R"(<failure message="assertion failed: sum" type="assert">)"
            R"(<![CDATA[assertion failed: sum]]>&#xA;<![CDATA[at src/cases.cpp:7:3]]>&#xA;&#xA;)"
            R"(<![CDATA[assertion failed: sum]]>&#xA;<![CDATA[  left: 2]]>&#xA;)"
            R"(<![CDATA[ right: 3]]></failure></testcase>)");
}

TEST(JunitDetailTest, EveryResultShowsItsPlaceAndRealDurationAndIgnoredOnesAreListed) {
  const CaseDescriptor plain = registered("plain");
  CaseDescriptor ignored_with_reason = registered("ignored");
  ignored_with_reason.ignore_message = "needs a network";
  const CaseDescriptor bench = testing::benchmark_entry("bench");
  // Like failed_at, this sets the elapsed time and no duration, so every "time" of 2 is the real
  // duration. It stores the descriptor's address, so it must be given one of the named descriptors
  // above, not a temporary.
  const auto with = [](const CaseDescriptor& descriptor, CaseVerdict verdict) {
    CompletedCase completed{0, &descriptor, std::move(verdict), std::nullopt, ""};
    completed.elapsed = 2s;
    return completed;
  };
  // Each text in "shows" must occur somewhere in the element; the label only names the row when a
  // check fails.
  struct Row {
    const char* label;
    CompletedCase completed;
    std::vector<std::string> shows;
  };
  // In the first row the message skips the empty first line, and the control character, which XML
  // 1.0 does not allow, becomes U+FFFD, the bytes EF BF BD. The note's second line stays out of
  // the message attribute. The benchmark's time is the 2 s that elapsed, not the 10 ns of its
  // samples, and its descriptor has no source place, so file is empty and line is 0.
  const Row rows[] = {
      {"a failure without a place, as an exception of another type",
       failed_at(plain, "\n\x01 thrown <&>\n", std::nullopt),
       {R"(time="0.0015" file="src/cases.cpp" line="2">)",
        "<failure message=\"\xEF\xBF\xBD thrown &lt;&amp;&gt;\" type=\"assert\">"}},
      {"a note the verdict carries",
       with(plain, FailedWithNote{"did not fail\nas expected"}),
       {R"(time="2" file="src/cases.cpp" line="2">)",
        R"(<failure message="did not fail" type="assert"><![CDATA[did not fail]]>)"}},
      {"over the time limit",
       with(plain, FailedTimeLimit{}),
       {R"(<failure message="time limit exceeded" type="timeout">)"}},
      {"passed", with(plain, Passed{}), {R"(time="2" file="src/cases.cpp" line="2"/>)"}},
      {"ignored with a reason",
       with(ignored_with_reason, Ignored{}),
       {R"(line="2"><skipped message="needs a network"/></testcase>)"}},
      {"ignored", with(plain, Ignored{}), {R"(line="2"><skipped/></testcase>)"}},
      {"a benchmark, in seconds",
       with(bench, Measured{{.median_ns = 2, .sum_ns = 10}}),
       {R"(classname="benchmark::integration" name="bench" time="2" file="" line="0" />)"}},
  };
  for (const Row& row : rows) {
    // Output is off and the detail on, the only setting in which the ignored rows give an element
    // at all.
    const std::string element = junit_testcase(row.completed, false, true);
    for (const std::string& shown : row.shows) {
      EXPECT_NE(element.find(shown), std::string::npos) << row.label << ": " << element;
    }
  }
}

TEST(JunitDetailTest, ACaseStillRunningShowsHowLongItRanAndWhereItIs) {
  StringOutput output;
  JunitReport report(output, {.junit_detail = true});
  const CaseDescriptor hung = registered("hung");
  report.on_run_start(1, std::nullopt);
  // Records the start time that the interruption measures from; without this call the time would
  // be 0 and the last check would fail.
  report.on_case_start(hung);
  std::this_thread::sleep_for(10ms);
  RunTally tally;
  tally.total = 1;
  const CaseDescriptor* still_running[] = {&hung};
  report.on_run_interrupted(tally, still_running);
  // The text needs a name of its own, because the match results point into it and are read after
  // the search.
  const std::string text = output.take();
  std::smatch found;
  // The pattern contains a parenthesis followed by a quote, which would end a plain raw string,
  // hence the "re" delimiters. The only group captures the time.
  ASSERT_TRUE(std::regex_search(
      text, found,
      std::regex(R"re(<testcase classname="integration" name="hung" time="([0-9.]+)" )re"
                 R"re(file="src/cases.cpp" line="2"><failure message="still running when )re"
                 R"re(the run was interrupted" type="interrupted">)re")))
      << text;
  // The sleep lasts at least 10 ms and lies between start and interruption, so 0.01 s is a sure
  // lower bound. There is no upper one, as a busy machine may take longer.
  EXPECT_GE(std::stod(found[1].str()), 0.01) << text;
}

}  // namespace
}  // namespace runner
