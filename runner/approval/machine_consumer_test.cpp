// The JSON and JUnit reports as their consumers read them: the runs of the
// approval rows and of the markup fixture are fed to xmllint with the
// runner's own JUnit schema (report/junit_report.xsd), to Python's XML parser
// and to Python's JSON module, which must read back exactly what the cases
// printed and counts that agree with the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runner/approval/markup_output.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/report_test_output.hpp"
#include "test_support/ci.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace runner::approval {
namespace {

namespace fs = std::filesystem;

using test_support::shell_word;

using test_support::read_file;

/// A fresh directory for one test's files, removed with everything in it.
class ScratchDirectory : public test_support::ScopedTempDir {
 public:
  ScratchDirectory() : ScopedTempDir("report_consumer") {}

  fs::path write(const std::string& name, std::string_view text) const {
    std::ofstream(file(name), std::ios::binary) << text;
    return file(name);
  }
};

/// A command's exit status and everything it wrote on both streams.
struct CommandResult {
  int status = -1;
  std::string output;
};

CommandResult run_command(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& word : words) command += shell_word(word) + " ";
  const test_support::ChildResult run = test_support::run_shell(command + "2>&1");
  return {run.exit_code(), run.output};
}

/// One run of a fixture with unstable options allowed and one worker, so that
/// the report comes out in start order.
struct FixtureRun {
  const char* fixture;
  std::string report;  // file name of the report in the scratch directory
  std::vector<std::string> arguments;
  int status;  // the exit status the run must end with
  // RUNNER_JUNIT_DETAIL=1; then the report is read from XML_OUTPUT_FILE
  // unless the arguments print it.
  bool detail = false;
  std::size_t retries = 0;  // RUNNER_RETRIES, when not 0
};

constexpr const char* kMarkup = MARKUP_FIXTURE_PATH;
constexpr const char* kApproval = APPROVAL_FIXTURE_PATH;
constexpr const char* kRetry = RETRY_FIXTURE_PATH;

/// Runs `run` and answers the path of its report.
fs::path report_of(const FixtureRun& run, const ScratchDirectory& scratch) {
  const fs::path report = scratch.file(run.report);
  std::string command = "env RUNNER_UNSTABLE=1 RUNNER_THREADS=1 ";
  const bool printed = std::ranges::find(run.arguments, "--format") != run.arguments.end();
  if (run.detail) command += "RUNNER_JUNIT_DETAIL=1 ";
  if (run.retries != 0) command += "RUNNER_RETRIES=" + std::to_string(run.retries) + " ";
  if (!printed) command += "XML_OUTPUT_FILE=" + shell_word(report.string()) + " ";
  command += shell_word(run.fixture) + " -Zunstable-options";
  for (const std::string& argument : run.arguments) command += " " + shell_word(argument);
  command += printed ? " > " + shell_word(report.string()) : " > /dev/null";
  const test_support::ChildResult ended = test_support::run_shell(command);
  EXPECT_TRUE(ended.exited_with(run.status))
      << command << " ended with wait status " << ended.wait_status << ":\n"
      << read_file(report);
  return report;
}

const std::string kJunitConsumer = std::string(CONSUMER_SCRIPT_DIR) + "/junit_consumer.py";
const std::string kJsonConsumer = std::string(CONSUMER_SCRIPT_DIR) + "/json_consumer.py";

// The JUnit runs of the approval rows, and the markup fixture's verdicts.
const FixtureRun kJunitRuns[] = {
    {kApproval, "one_worker.xml", {"--format", "junit", "--skip", "crash"}, 101},
    {kApproval,
     "shown_and_timed.xml",
     {"--format", "junit", "--show-output", "--report-time", "--skip", "crash"},
     101},
    {kApproval, "fail_fast.xml", {"--format", "junit", "--fail-fast", "--skip", "crash"}, 101},
    {kMarkup, "markup.xml", {"--format", "junit", "--include-ignored"}, 101},
    {kMarkup, "markup_shown.xml", {"--format", "junit", "--show-output"}, 101},
    {kMarkup, "markup_passed.xml", {"--format", "junit", "--report-time", "prints_markup"}, 0},
    {kApproval, "detail.xml", {"--format", "junit", "--skip", "crash"}, 101, true},
    {kApproval, "detail_file.xml", {"--show-output", "--skip", "crash"}, 101, true},
    {kMarkup, "markup_detail.xml", {"--format", "junit", "--include-ignored"}, 101, true},
    {kMarkup, "markup_detail_file.xml", {}, 101, true},
    {kRetry, "retries.xml", {"--format", "junit"}, 101, false, 2},
    {kRetry, "retries_detail_file.xml", {}, 101, true, 1},
};

// Why the documents cannot be checked against the schema here, or nothing
// when they can.
std::optional<std::string> missing_validator() {
  if (!test_support::run_shell("command -v xmllint >/dev/null 2>&1").exited_with(0)) {
    return "not validated: xmllint is not installed";
  }
  return std::nullopt;
}

CommandResult validate(const fs::path& document) {
  return run_command({"xmllint", "--noout", "--schema", JUNIT_SCHEMA_PATH, document.string()});
}

TEST(JunitConsumerTest, SchemaAndParserAcceptEveryDocument) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: the consumers (python3, xmllint) run through /bin/sh";
  }
  const std::optional<std::string> missing = missing_validator();
  ScratchDirectory scratch;
  for (const FixtureRun& run : kJunitRuns) {
    const fs::path report = report_of(run, scratch);
    std::vector<std::string> consumer = {"python3", kJunitConsumer, report.string()};
    if (run.detail) consumer.push_back("--detail");
    if (run.retries != 0) consumer.insert(consumer.end(), {"--flaky", "1"});
    const CommandResult parsed = run_command(consumer);
    EXPECT_EQ(parsed.status, 0) << run.report << ": " << parsed.output << read_file(report);
    if (missing) continue;
    const CommandResult valid = validate(report);
    EXPECT_EQ(valid.status, 0) << run.report << ":\n" << valid.output << read_file(report);
  }
  if (missing) SKIP_OR_FAIL_UNDER_CI(*missing);
}

// A document with every element and attribute the report writes, with or
// without the detail: each verdict with its duration, output shown for a
// passed case, a failure's note, a benchmark, and a case still running when
// the run was interrupted.
std::string document_with_every_form(bool detail) {
  const CaseDescriptor passes = testing::plain_case("passes");
  const CaseDescriptor prints = testing::plain_case("passes_printing");
  const CaseDescriptor fails = testing::plain_case("fails");
  const CaseDescriptor noted = testing::plain_case("fails_with_a_note");
  const CaseDescriptor slow = testing::plain_case("over_its_time");
  CaseDescriptor ignored = testing::plain_case("ignored");
  ignored.ignore_message = "needs a network";
  const CaseDescriptor bench = testing::benchmark_entry("bench");
  const CaseDescriptor hangs = testing::plain_case("hangs");
  const CaseDescriptor flaky = testing::plain_case("flaky");
  const CaseDescriptor reruns = testing::plain_case("fails_every_attempt");
  testing::StringOutput output;
  JunitReport report(output, ReportConfig{.show_output = true, .junit_detail = detail});
  RunTally tally;
  report.on_run_start(10, std::nullopt);
  report.on_case_start(hangs);
  const auto completed_as = [&](const CaseDescriptor& descriptor, CaseVerdict verdict) {
    CompletedCase completed = testing::completed(descriptor, std::move(verdict));
    completed.duration = std::chrono::microseconds(1500);
    completed.elapsed = std::chrono::microseconds(1500);
    completed.failure = CaseFailure{std::make_shared<const std::string>("it broke\nbadly"),
                                    SourceLocation{"src/cases.cpp", 7, 3}};
    return completed;
  };
  const auto result = [&](const CaseDescriptor& descriptor, CaseVerdict verdict) {
    report.on_case_result(completed_as(descriptor, std::move(verdict)), tally);
  };
  // Cases that ran again: one passed on its second attempt, one failed both.
  const auto after_a_failed_attempt = [&](const CaseDescriptor& descriptor, CaseVerdict verdict) {
    CompletedCase completed = completed_as(descriptor, std::move(verdict));
    completed.earlier_attempts.push_back(completed_as(descriptor, Failed{}));
    completed.earlier_attempts.back().output = "attempt 1\n";
    report.on_case_result(completed, tally);
  };
  after_a_failed_attempt(flaky, Passed{});
  after_a_failed_attempt(reruns, Failed{});
  result(passes, Passed{});
  result(prints, Passed{});
  result(fails, Failed{});
  result(noted, FailedWithNote{"a note with \"quotes\" & <markup>"});
  result(slow, FailedTimeLimit{});
  result(ignored, Ignored{});
  result(bench, Measured{{.median_ns = 2, .deviation_ns = 1, .sum_ns = 1234.5}});
  tally.total = 10;
  tally.failed = 4;
  tally.ignored = 1;
  tally.successes = {{&prints, "printed\n"}};
  tally.failures = {{&fails, "a line ]]> <?pi?>\n"}, {&noted, "noted\n"}, {&reruns, "attempt 2\n"}};
  const CaseDescriptor* const still_running[] = {&hangs};
  report.on_run_interrupted(tally, still_running);
  return output.take();
}

// The schema takes every form the report writes, and refuses a document
// that strays from them, so it keeps the report to what readers know.
TEST(JunitConsumerTest, SchemaTakesEveryFormTheReportWritesAndNothingElse) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: xmllint runs through /bin/sh";
  }
  if (const std::optional<std::string> missing = missing_validator())
    SKIP_OR_FAIL_UNDER_CI(*missing);
  ScratchDirectory scratch;
  const std::string document = document_with_every_form(false);
  const CommandResult valid = validate(scratch.write("every_form.xml", document));
  EXPECT_EQ(valid.status, 0) << valid.output << document;
  const std::string detailed = document_with_every_form(true);
  const CommandResult detailed_valid = validate(scratch.write("every_detailed_form.xml", detailed));
  EXPECT_EQ(detailed_valid.status, 0) << detailed_valid.output << detailed;

  struct Stray {
    std::string_view what;
    std::string_view written;  // the first occurrence of this in the document
    std::string_view instead;  // is replaced by this
    bool detailed = false;     // in the document with the detail
  };
  const Stray strays[] = {
      {"a failure type the report never writes", R"(type="assert")", R"(type="error")"},
      {"a time with an exponent", R"(time="0.0015")", R"(time="1.5e-3")"},
      {"a test case without a name", R"( name="passes")", ""},
      {"an element the report never writes", "<system-out/>", "<properties/><system-out/>"},
      {"a line that is not a number", R"(line="7")", R"(line="seven")", true},
      {"a skip with a body", R"(<skipped message="needs a network"/>)", "<skipped>why</skipped>",
       true},
      {"a failure holding an element", "</failure>", "<stackTrace/></failure>", true},
      {"an attempt with two stack traces", "<stackTrace>", "<stackTrace/><stackTrace>"},
      {"flaky and rerun attempts in one case", "<rerunFailure",
       R"(<flakyFailure message="m" type="assert"><stackTrace/><system-out/><system-err/>)"
       "</flakyFailure><rerunFailure"},
  };
  for (const Stray& stray : strays) {
    std::string changed = stray.detailed ? detailed : document;
    const std::size_t at = changed.find(stray.written);
    ASSERT_NE(at, std::string::npos) << stray.what << ": no " << stray.written << " in\n"
                                     << document;
    changed.replace(at, stray.written.size(), stray.instead);
    const CommandResult refused =
        validate(scratch.write(std::string(stray.what) + ".xml", changed));
    EXPECT_NE(refused.status, 0) << stray.what << " was taken:\n" << changed;
  }
}

TEST(JunitConsumerTest, ParserReadsBackWhatTheCasesPrinted) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: the consumers (python3, xmllint) run through /bin/sh";
  }
  ScratchDirectory scratch;
  const fs::path report =
      report_of({kMarkup, "report.xml", {"--format", "junit", "--show-output"}, 101}, scratch);
  const fs::path printed = scratch.write("printed.txt", kMarkupOutput);
  const CommandResult check = run_command(
      {"python3", kJunitConsumer, report.string(), "--output", "prints_markup", printed.string()});
  EXPECT_EQ(check.status, 0) << check.output << read_file(report);
  const std::string document = read_file(report);
  EXPECT_NE(document.find(R"(failures="1" tests="3" skipped="1" >)"), std::string::npos)
      << document;
}

// Output that itself opens a CDATA section must neither swallow the cases
// after it nor read back changed.
TEST(JunitConsumerTest, OutputHoldingSectionMarkupHidesNoCase) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: the consumers (python3, xmllint) run through /bin/sh";
  }
  const CaseDescriptor opens = testing::plain_case("opens_a_section");
  const CaseDescriptor splits = testing::plain_case("splits_a_section");
  const std::string_view opens_output = "opens <![CDATA[\n";
  const std::string_view splits_output = "a<![CDATA[\nb";
  testing::StringOutput output;
  JunitReport report(output, ReportConfig{});
  RunTally tally;
  report.on_run_start(2, std::nullopt);
  report.on_case_result(CompletedCase{0, &opens, Failed{}, std::nullopt, std::string(opens_output)},
                        tally);
  report.on_case_result(
      CompletedCase{1, &splits, Failed{}, std::nullopt, std::string(splits_output)}, tally);
  tally.total = 2;
  tally.failed = 2;
  // The report writes the outputs the tally holds, as the run loop leaves them.
  tally.failures = {{&opens, std::string(opens_output)}, {&splits, std::string(splits_output)}};
  report.on_run_finish(tally);

  ScratchDirectory scratch;
  const std::string document = output.take();
  const fs::path report_file = scratch.write("report.xml", document);
  const CommandResult check = run_command(
      {"python3", kJunitConsumer, report_file.string(), "--output", std::string(opens.name),
       scratch.write("opens.txt", opens_output).string(), "--output", std::string(splits.name),
       scratch.write("splits.txt", splits_output).string()});
  EXPECT_EQ(check.status, 0) << check.output << document;
}

TEST(JsonConsumerTest, EveryLineParsesAndTheFinishAgreesWithTheRun) {
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: the consumers (python3, xmllint) run through /bin/sh";
  }
  ScratchDirectory scratch;
  const std::string printed = scratch.write("printed.txt", kMarkupOutput).string();
  struct Row {
    FixtureRun run;
    std::vector<std::string> expectations;  // arguments of json_consumer.py
  };
  const Row rows[] = {
      {{kApproval, "one_worker.json", {"--format", "json", "--skip", "crash"}, 101},
       {"--expect", "passed=95", "--expect", "failed=4", "--expect", "ignored=2", "--expect",
        "filtered_out=1"}},
      {{kApproval, "fail_fast.json", {"--format", "json", "--fail-fast", "--skip", "crash"}, 101},
       {"--fail-fast", "--expect", "passed=1", "--expect", "failed=1"}},
      {{kApproval,
        "shuffled.json",
        {"--format", "json", "--shuffle-seed", "7", "--report-time", "--skip", "crash"},
        101},
       {"--expect", "passed=95", "--expect", "failed=4"}},
      {{kApproval, "listing.json", {"--format", "json", "--list"}, 0}, {}},
      {{kMarkup, "markup_shown.json", {"--format", "json", "--show-output"}, 101},
       {"--expect", "passed=1", "--expect", "failed=1", "--expect", "ignored=1", "--stdout",
        "prints_markup", printed}},
      {{kMarkup, "markup_filtered.json", {"--format", "json", "--report-time", "markup"}, 101},
       {"--expect", "passed=1", "--expect", "failed=1", "--expect", "filtered_out=1"}},
      {{kRetry, "retries.json", {"--format", "json"}, 101, false, 2},
       {"--expect", "passed=2", "--expect", "failed=1", "--expect", "flaky=1"}},
      {{kMarkup,
        "markup_included.json",
        {"--format", "json", "--include-ignored", "--skip", "fails"},
        0},
       {"--expect", "passed=2", "--expect", "failed=0", "--expect", "ignored=0"}},
  };
  for (const Row& row : rows) {
    const fs::path report = report_of(row.run, scratch);
    std::vector<std::string> words{"python3", kJsonConsumer, report.string()};
    words.insert(words.end(), row.expectations.begin(), row.expectations.end());
    const CommandResult check = run_command(words);
    EXPECT_EQ(check.status, 0) << row.run.report << ": " << check.output << read_file(report);
  }
}

}  // namespace
}  // namespace runner::approval
