// What the two machine reports write for each verdict, from one table: the
// JSON result line and the JUnit testcase element of the same completed case.

#include <gtest/gtest.h>

#include "runner/report/json_report.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/report_test_output.hpp"
#include "test_support/row_name.hpp"

namespace runner {
namespace {

using testing::StringOutput;

using std::chrono::nanoseconds;

// Builds the smallest descriptor the two reports need. The default type is integration, which is
// why most expected JUnit elements have "integration" as their classname. Callers pass string
// literals as names, so the text stays valid for the whole run.
CaseDescriptor descriptor(std::string_view name, TestType type = TestType::integration) {
  CaseDescriptor d;
  d.name = name;
  d.test_type = type;
  // Neither expected format contains this path, so changing it should leave every row as it is.
  d.source_path = "tests/golden_live.cpp";
  return d;
}

// The quotes inside the message make the JSON row prove that ignore messages are escaped: they
// come out as \"network\".
CaseDescriptor ignored_with_message() {
  CaseDescriptor d = descriptor("slow_case");
  d.ignore = true;
  d.ignore_message = "needs \"network\"";
  return d;
}

// These descriptors live at namespace scope because the rows hold pointers to them. The rows are
// copied when the suite is set up, and the copied pointers must still be good when the tests run.
const CaseDescriptor kCase = descriptor("golden_list_empty");
// One name tests two things. JUnit splits it at "::", giving classname "parse" and the rest as the
// name, and the rest holds <, >, & and quotes, which need escaping in XML, while JSON escapes only
// the quotes.
const CaseDescriptor kUnit = descriptor("parse::a<b>&\"c\"", TestType::unit);
const CaseDescriptor kIgnoredWithMessage = ignored_with_message();

// One completed case with the text both reports must give for it. Keeping the two expectations
// side by side shows where the formats differ on purpose, so a change to a verdict's handling has
// to be settled for both.
struct VerdictRow {
  const char* name;
  const CaseDescriptor* descriptor;
  // For a Measured verdict the sample fields are median, deviation, sum and rate, in that order.
  // JSON prints the median and deviation, and the rate only when it is not zero. JUnit prints the
  // sum as its time: samples of 7, 0.5, 70 and 0 give a median of 7 in JSON and time="70" in
  // JUnit.
  CaseVerdict verdict;
  // Without a duration JSON leaves out exec_time, whereas JUnit still writes time="0". With one,
  // both print seconds without trailing zeros: 1,500,000 ns becomes 0.0015 and 2,000,000,000 ns
  // becomes 2.
  std::optional<nanoseconds> duration;
  std::string output;
  // Matters for passed cases, whose output is hidden unless this is set. Failed cases carry their
  // output either way, and empty output adds no field or element even when this is true.
  bool show_output;
  // Excludes the final newline, which the test adds. In the raw literals \n is a backslash and a
  // letter, the JSON escape itself, while in the output field it is a real line break.
  std::string_view json_line;
  std::string_view junit_element;  // empty: the case is left out
};

// JUnit output is wrapped in CDATA with each line break moved outside as &#xA;, so "a\nb" becomes
// two sections with a reference between them. A section cannot contain its own end marker, so
// "x]]>y" is cut after the two brackets: the first section holds "x]]" and the next ">y". Notes
// are attribute values and use entities instead. On a time limit the formats part ways: JSON keeps
// the captured output beside its reason, and JUnit drops it even when output is to be shown.
const VerdictRow kVerdictRows[] = {
    {"passed hides its output", &kCase, Passed{}, std::nullopt, "printed\n", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ok" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"/>)"},
    {"passed shows output when asked", &kCase, Passed{}, std::nullopt, "printed\n", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "stdout": "printed\n" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><system-out><![CDATA[printed]]>&#xA;</system-out></testcase>)"},
    {"timed passed", &kCase, Passed{}, nanoseconds{1'500'000}, "", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "exec_time": 0.0015 })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0.0015"/>)"},
    {"passed without output, shown", &kCase, Passed{}, nanoseconds{1'250'000'000}, "", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "exec_time": 1.25 })",
     R"(<testcase classname="integration" name="golden_list_empty" time="1.25"/>)"},
    {"passed with output, shown", &kCase, Passed{}, std::nullopt, "a\nb", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ok", "stdout": "a\nb" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><system-out><![CDATA[a]]>&#xA;<![CDATA[b]]></system-out></testcase>)"},
    {"failed carries its output", &kCase, Failed{}, std::nullopt,
     "\nthread 'x' panicked at a.cpp:1:2:\n\"boom\"\tend\n", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "stdout": "\nthread 'x' panicked at a.cpp:1:2:\n\"boom\"\tend\n" })",
     "<testcase classname=\"integration\" name=\"golden_list_empty\" time=\"0\"><failure "
     "type=\"assert\"/>"
     "<system-out>&#xA;<![CDATA[thread 'x' panicked at a.cpp:1:2:]]>&#xA;"
     "<![CDATA[\"boom\"\tend]]>&#xA;</system-out></testcase>"},
    {"failed with output to split", &kCase, Failed{}, nanoseconds{500'000'000}, "x]]>y", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 0.5, "stdout": "x]]>y" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0.5"><failure type="assert"/><system-out><![CDATA[x]]]]><![CDATA[>y]]></system-out></testcase>)"},
    {"failed without output", &kCase, Failed{}, nanoseconds{2'000'000'000}, "", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 2 })",
     R"(<testcase classname="integration" name="golden_list_empty" time="2"><failure type="assert"/></testcase>)"},
    {"failed without output, shown", &kCase, Failed{}, std::nullopt, "", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><failure type="assert"/></testcase>)"},
    {"failed with note", &kCase, FailedWithNote{"panicked after reporting success"}, std::nullopt,
     "", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "message": "panicked after reporting success" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><failure message="panicked after reporting success" type="assert"/></testcase>)"},
    {"note stays out of stdout", &kCase, FailedWithNote{"panicked after reporting success"},
     std::nullopt, "out", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "stdout": "out", "message": "panicked after reporting success" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><failure message="panicked after reporting success" type="assert"/><system-out><![CDATA[out]]></system-out></testcase>)"},
    {"note is escaped", &kCase,
     FailedWithNote{"panic did not contain expected string\n      panic message: \"a\""},
     std::nullopt, "", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "message": "panic did not contain expected string\n      panic message: \"a\"" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><failure message="panic did not contain expected string&#xA;      panic message: &quot;a&quot;" type="assert"/></testcase>)"},
    {"note with markup and lines", &kCase, FailedWithNote{"a \"b\"\n<c> & d"}, std::nullopt, "out",
     false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "stdout": "out", "message": "a \"b\"\n<c> & d" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="0"><failure message="a &quot;b&quot;&#xA;&lt;c&gt; &amp; d" type="assert"/><system-out><![CDATA[out]]></system-out></testcase>)"},
    {"time limit", &kCase, FailedTimeLimit{}, nanoseconds{1'000'000'000}, "", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 1, "reason": "time limit exceeded" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="1"><failure type="timeout"/></testcase>)"},
    {"time limit drops the output", &kCase, FailedTimeLimit{}, nanoseconds{2'000'000'000},
     "printed", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "failed", "exec_time": 2, "stdout": "printed", "reason": "time limit exceeded" })",
     R"(<testcase classname="integration" name="golden_list_empty" time="2"><failure type="timeout"/></testcase>)"},
    {"ignored without message", &kCase, Ignored{}, std::nullopt, "", false,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ignored" })", ""},
    {"ignored, output shown", &kCase, Ignored{}, std::nullopt, "", true,
     R"({ "type": "test", "name": "golden_list_empty", "event": "ignored" })", ""},
    {"ignored with message", &kIgnoredWithMessage, Ignored{}, std::nullopt, "", false,
     R"({ "type": "test", "name": "slow_case", "event": "ignored", "message": "needs \"network\"" })",
     ""},
    {"output is read as UTF-8", &kCase, Failed{}, std::nullopt, "caf\xC3\xA9 \xFF\x01", false,
     "{ \"type\": \"test\", \"name\": \"golden_list_empty\", \"event\": \"failed\", "
     "\"stdout\": \"caf\xC3\xA9 \xEF\xBF\xBD\\u0001\" }",
     "<testcase classname=\"integration\" name=\"golden_list_empty\" time=\"0\"><failure "
     "type=\"assert\"/>"
     "<system-out><![CDATA[caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD]]></system-out></testcase>"},
    // A note quotes the case's failure message, which may hold any bytes.
    {"note is read as UTF-8", &kCase, FailedWithNote{"panic message: \"\xFE\xC3\""}, std::nullopt,
     "", false,
     "{ \"type\": \"test\", \"name\": \"golden_list_empty\", \"event\": \"failed\", "
     "\"message\": \"panic message: \\\"\xEF\xBF\xBD\xEF\xBF\xBD\\\"\" }",
     "<testcase classname=\"integration\" name=\"golden_list_empty\" time=\"0\"><failure "
     "message=\"panic message: &quot;\xEF\xBF\xBD\xEF\xBF\xBD&quot;\" "
     "type=\"assert\"/></testcase>"},
    {"benchmark with rate", &kCase, Measured{BenchSamples{1234.5, 20, 99999, 12.25}}, std::nullopt,
     "", false,
     R"({ "type": "bench", "name": "golden_list_empty", "median": 1234.5, "deviation": 20, "mib_per_second": 12.25 })",
     R"(<testcase classname="benchmark::integration" name="golden_list_empty" time="99999" />)"},
    {"benchmark without rate", &kCase, Measured{BenchSamples{7, 0.5, 70, 0}}, std::nullopt, "",
     false, R"({ "type": "bench", "name": "golden_list_empty", "median": 7, "deviation": 0.5 })",
     R"(<testcase classname="benchmark::integration" name="golden_list_empty" time="70" />)"},
    {"measured", &kCase, Measured{BenchSamples{10, 1, 1234.5, 0}}, std::nullopt, "", false,
     R"({ "type": "bench", "name": "golden_list_empty", "median": 10, "deviation": 1 })",
     R"(<testcase classname="benchmark::integration" name="golden_list_empty" time="1234.5" />)"},
    {"names are escaped", &kUnit, Passed{}, std::nullopt, "", false,
     R"({ "type": "test", "name": "parse::a<b>&\"c\"", "event": "ok" })",
     R"(<testcase classname="parse" name="a&lt;b&gt;&amp;&quot;c&quot;" time="0"/>)"},
};

// Runs both format checks on each row, so a new row is tested in JSON and JUnit without further
// code.
class VerdictReport : public ::testing::TestWithParam<VerdictRow> {
 protected:
  // Builds the case from the current row, so both tests start from the same input. The show_output
  // flag is not part of the case and each test must pass it on separately.
  CompletedCase completed() const {
    const VerdictRow& row = GetParam();
    return CompletedCase{0, row.descriptor, row.verdict, row.duration, row.output};
  }
};

TEST_P(VerdictReport, JsonWritesTheResultLine) {
  StringOutput output;
  JsonReport report(output, {.show_output = GetParam().show_output});
  // An empty tally is enough, as the expected line depends on the case and the output setting
  // alone.
  report.on_case_result(completed(), RunTally{});
  EXPECT_EQ(output.take(), std::string(GetParam().json_line) + "\n");
}

TEST_P(VerdictReport, JunitWritesTheTestcaseElement) {
  // Calls the element function directly, with no report or output object, so the text is compared
  // without any surrounding document. For an ignored case the expected result is an empty string.
  EXPECT_EQ(junit_testcase(completed(), GetParam().show_output), GetParam().junit_element);
}

// The last argument names each test instance. GoogleTest needs those names to be unique within the
// suite and made of letters, digits and underscores, so keep row names distinct by more than their
// punctuation.
INSTANTIATE_TEST_SUITE_P(Verdicts, VerdictReport, ::testing::ValuesIn(kVerdictRows),
                         test_support::RowName());

}  // namespace
}  // namespace runner
