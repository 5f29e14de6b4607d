// Approval tests of whole reports: runs the fixture program (fixture.cpp)
// once per row below, scrubs what varies from run to run, and compares the
// result with approved/<row>.txt.
//
// Comparing and approving are test_support/approval.hpp's: on a mismatch
// the new output lies beside the approved file as <row>.unapproved.txt, and
// APPROVE=1 ctest --test-dir build/default -R Approval approves every row.
//
// An approved file holds standard output, then "[stderr]" and standard error
// when there was any, then how the process ended.

#include "test_support/approval.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/approval/abort_ending_test.hpp"
#include "runner/exec/c_stream_capture.hpp"
#include "runner/report/file_output_test.hpp"
#include "test_support/independent_shuffle.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace {

namespace fs = std::filesystem;

struct ApprovalRow {
  std::string name;  // approved/<name>.txt
  std::vector<std::string> arguments = {};
  std::vector<std::pair<std::string, std::string>> environment = {};
  // Several workers report results in completion order; such rows sort the
  // result lines after "running N tests" so that the order does not matter.
  // Everything else in those rows is chosen to be deterministic: at most one
  // failure, whose block is then the only one.
  bool sort_result_lines = false;
  // Every case is timed, so even a time of 0 is one that varies.
  bool every_time_varies = false;
  // The fixture program: fixture.cpp, retry_fixture.cpp for the runs with
  // RUNNER_RETRIES, skip_fixture.cpp for cases that skip themselves,
  // table_fixture.cpp for tables, or duplicate_fixture.cpp for names that
  // collide.
  const char* program = APPROVAL_FIXTURE;
};

// A seeded run with one worker: its result lines show the start order, which
// ShuffledRun below also checks against an independent computation.
const std::vector<std::string> kShuffledFilters = {"trivial_1", "ignored", "pass_quietly"};
constexpr std::uint64_t kShuffleSeed = 20261216;

std::vector<std::string> shuffled_run_arguments() {
  std::vector<std::string> arguments = {"--test-threads",
                                        "1",
                                        "-Z",
                                        "unstable-options",
                                        "--shuffle-seed",
                                        std::to_string(kShuffleSeed)};
  arguments.insert(arguments.end(), kShuffledFilters.begin(), kShuffledFilters.end());
  return arguments;
}

// Failure messages name the row, not its bytes.
void PrintTo(const ApprovalRow& row, std::ostream* stream) {
  *stream << row.name;
}

// Rows are kept in the order of the approved files' names.
const ApprovalRow kRows[] = {
    {.name = "crash_abort", .arguments = {"crash_abort"}, .environment = {{"RUNNER_THREADS", "1"}}},
    // A test driver's shard settings: a bad one stops the run before it
    // starts; a good one with the driver's filter runs its part only.
    {.name = "driver_bad_shard_index",
     .arguments = {"--skip", "crash"},
     .environment = {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}}},
    {.name = "driver_shard_and_filter",
     .arguments = {"--skip", "crash"},
     .environment = {{"RUNNER_THREADS", "1"},
                     {"TEST_TOTAL_SHARDS", "2"},
                     {"TEST_SHARD_INDEX", "1"},
                     {"TESTBRIDGE_TEST_ONLY", "expect_failure"}}},
    // Names that collide stop the run, or the listing CTest's discovery
    // reads, before any case, naming both places of each.
    {.name = "duplicate_names", .arguments = {}, .program = DUPLICATE_FIXTURE},
    {.name = "duplicate_names_list",
     .arguments = {"-Zunstable-options", "--format", "json", "--list"},
     .environment = {{"RUNNER_UNSTABLE", "1"}},
     .program = DUPLICATE_FIXTURE},
    {.name = "help", .arguments = {"--help"}},
    // The machine-readable forms, one worker so that events come in start
    // order. machine_consumer_test.cpp feeds the same runs to xmllint and
    // python3. The JSON listing keeps the cases' source positions unscrubbed.
    {.name = "json_fail_fast",
     .arguments = {"-Zunstable-options", "--format", "json", "--fail-fast", "--skip", "crash"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    {.name = "json_list",
     .arguments = {"-Zunstable-options", "--format", "json", "--list", "--skip", "trivial_"},
     .environment = {{"RUNNER_UNSTABLE", "1"}}},
    {.name = "json_one_worker",
     .arguments = {"-Zunstable-options", "--format", "json", "--skip", "crash"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    {.name = "json_shown_and_timed",
     .arguments = {"-Zunstable-options", "--format", "json", "--show-output", "--report-time",
                   "--skip", "crash", "--skip", "trivial_"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    {.name = "json_shuffle_seed",
     .arguments = {"-Zunstable-options", "--format", "json", "--shuffle-seed", "7", "--skip",
                   "crash", "--skip", "trivial_"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    // The detail for CI readers: each failure's first line as its message and
    // at the head of its text, every case's place, ignored cases listed.
    {.name = "junit_detail_bad_value",
     .arguments = {"-Zunstable-options", "--format", "junit"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_JUNIT_DETAIL", "true"}}},
    {.name = "junit_detail_one_worker",
     .arguments = {"-Zunstable-options", "--format", "junit", "--skip", "crash", "--skip",
                   "trivial_", "--skip", "print_"},
     .environment = {{"RUNNER_UNSTABLE", "1"},
                     {"RUNNER_THREADS", "1"},
                     {"RUNNER_JUNIT_DETAIL", "1"}},
     .every_time_varies = true},
    {.name = "junit_list",
     .arguments = {"-Zunstable-options", "--format", "junit", "--list", "--skip", "trivial_"},
     .environment = {{"RUNNER_UNSTABLE", "1"}}},
    {.name = "junit_one_worker",
     .arguments = {"-Zunstable-options", "--format", "junit", "--skip", "crash"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    {.name = "junit_shown_and_timed",
     .arguments = {"-Zunstable-options", "--format", "junit", "--show-output", "--report-time",
                   "--skip", "crash", "--skip", "trivial_"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}}},
    // The deprecation warning comes once all options passed, without a line end.
    {.name = "list_logfile_warning",
     .arguments = {"--list", "-q", "--logfile", "/dev/null", "trivial_0"}},
    {.name = "list_pretty", .arguments = {"--list", "--skip", "trivial_"}},
    {.name = "list_terse", .arguments = {"--list", "-q", "--skip", "trivial_"}},
    // Colour through the built-in mintty description: the same escape
    // sequences on every machine. Durations are all slow (warn 0 ms) and the
    // 200 ms sleep is critical.
    {.name = "pretty_colour",
     .arguments = {"--color", "always", "-Zunstable-options", "--report-time", "pass_quietly",
                   "slow_sleeps_200ms", "fail_check", "ignored_with_message",
                   "expect_failure_but_passes"},
     .environment = {{"RUNNER_THREADS", "1"},
                     {"RUNNER_UNSTABLE", "1"},
                     {"RUNNER_TIME_INTEGRATION", "0,190"},
                     {"TERM", "approval-unknown"},
                     {"TERMINFO_DIRS", "/nonexistent"},
                     {"MSYSCON", "mintty.exe"}}},
    // A terminal description whose colour wants a string where a number is
    // passed: the words stay plain, whether colour is asked for or not.
    {.name = "pretty_hostile_terminal",
     .arguments = {"--color", "always", "pass_quietly", "fail_check"},
     .environment = {{"RUNNER_THREADS", "1"},
                     {"TERM", "hostile"},
                     {"TERMINFO", std::string(APPROVED_DIR) + "/../terminfo"}}},
    {.name = "pretty_hostile_terminal_no_color",
     .arguments = {"--color", "never", "pass_quietly", "fail_check"},
     .environment = {{"RUNNER_THREADS", "1"},
                     {"TERM", "hostile"},
                     {"TERMINFO", std::string(APPROVED_DIR) + "/../terminfo"}}},
    // Case output goes straight to the streams: no block in the failures section.
    {.name = "pretty_no_capture",
     .arguments = {"--no-capture", "print_and_fail", "pass_quietly"},
     .environment = {{"RUNNER_THREADS", "1"}}},
    {.name = "pretty_one_worker",
     .arguments = {"--skip", "crash"},
     .environment = {{"RUNNER_THREADS", "1"}}},
    {.name = "pretty_show_output",
     .arguments = {"--show-output", "print_and_pass", "pass_quietly", "fail_check"},
     .environment = {{"RUNNER_THREADS", "1"}}},
    {.name = "pretty_several_workers",
     .arguments = {"trivial_0", "fail_check", "ignored_with_message", "print_and_pass",
                   "slow_sleeps_200ms"},
     .environment = {{"RUNNER_THREADS", "2"}},
     .sort_result_lines = true},
    // Failed cases run again: one passes on its second attempt (flaky), one
    // fails every attempt; each attempt keeps its output. Without the
    // setting nothing runs again.
    {.name = "retries_bad_value",
     .arguments = {},
     .environment = {{"RUNNER_RETRIES", "two"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_flaky_fails",
     .arguments = {"fails_on_first_attempt", "passes_at_once"},
     .environment = {{"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}, {"RUNNER_FLAKY_FAILS", "1"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_flaky_passes",
     .arguments = {"fails_on_first_attempt", "passes_at_once"},
     .environment = {{"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_json",
     .arguments = {"-Zunstable-options", "--format", "json"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_junit",
     .arguments = {"-Zunstable-options", "--format", "junit"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_junit_detail",
     .arguments = {"-Zunstable-options", "--format", "junit"},
     .environment = {{"RUNNER_UNSTABLE", "1"},
                     {"RUNNER_THREADS", "1"},
                     {"RUNNER_RETRIES", "2"},
                     {"RUNNER_JUNIT_DETAIL", "1"}},
     .every_time_varies = true,
     .program = RETRY_FIXTURE},
    {.name = "retries_pretty_one_worker",
     .arguments = {},
     .environment = {{"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = RETRY_FIXTURE},
    // One failing case, so that its block carries the backtrace note.
    {.name = "retries_pretty_several_workers",
     .arguments = {"fails_on_first_attempt", "passes_at_once"},
     .environment = {{"RUNNER_THREADS", "2"}, {"RUNNER_RETRIES", "2"}},
     .sort_result_lines = true,
     .program = RETRY_FIXTURE},
    {.name = "retries_terse",
     .arguments = {"--format", "terse"},
     .environment = {{"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = RETRY_FIXTURE},
    {.name = "retries_unset",
     .arguments = {},
     .environment = {{"RUNNER_THREADS", "1"}},
     .program = RETRY_FIXTURE},
    // Cases that skip themselves while they run are ignored, with their
    // reason where a report shows ignore messages; one that failed before it
    // skipped stays failed.
    {.name = "runtime_skip_json",
     .arguments = {"-Zunstable-options", "--format", "json"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}},
     .program = SKIP_FIXTURE},
    {.name = "runtime_skip_junit_detail",
     .arguments = {"-Zunstable-options", "--format", "junit"},
     .environment = {{"RUNNER_UNSTABLE", "1"},
                     {"RUNNER_THREADS", "1"},
                     {"RUNNER_JUNIT_DETAIL", "1"}},
     .every_time_varies = true,
     .program = SKIP_FIXTURE},
    {.name = "runtime_skip_pretty_several_workers",
     .arguments = {},
     .environment = {{"RUNNER_THREADS", "2"}},
     .sort_result_lines = true,
     .program = SKIP_FIXTURE},
    {.name = "runtime_skip_retries",
     .arguments = {},
     .environment = {{"RUNNER_THREADS", "1"}, {"RUNNER_RETRIES", "2"}},
     .program = SKIP_FIXTURE},
    {.name = "runtime_skip_terse_lone",
     .arguments = {"--format", "terse", "--exact", "needs_a_tool"},
     .environment = {{"RUNNER_THREADS", "1"}},
     .program = SKIP_FIXTURE},
    {.name = "setting_stop",
     .arguments = {"-Zunstable-options", "--report-time"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_TIME_UNIT", "900,100"}}},
    {.name = "shuffle_seed_one_worker",
     .arguments = shuffled_run_arguments(),
     .environment = {{"RUNNER_UNSTABLE", "1"}}},
    // A table's rows are cases named "<table>/<label>": listed among the
    // other cases, chosen one by one with --exact or by the driver's filter,
    // all of them by the table's name; a failing row shows its values.
    {.name = "table_driver_filter_exact",
     .arguments = {"--exact"},
     .environment = {{"RUNNER_THREADS", "1"}, {"TESTBRIDGE_TEST_ONLY", "sums/negative"}},
     .program = TABLE_FIXTURE},
    {.name = "table_driver_filter_table",
     .arguments = {},
     .environment = {{"RUNNER_THREADS", "1"}, {"TESTBRIDGE_TEST_ONLY", "words_are_short"}},
     .program = TABLE_FIXTURE},
    {.name = "table_exact_row",
     .arguments = {"--exact", "sums/zeros"},
     .environment = {{"RUNNER_THREADS", "1"}},
     .program = TABLE_FIXTURE},
    {.name = "table_filter_name",
     .arguments = {"sums"},
     .environment = {{"RUNNER_THREADS", "1"}},
     .program = TABLE_FIXTURE},
    {.name = "table_filter_rows_only",
     .arguments = {"-Zunstable-options", "--format", "json", "sums/"},
     .environment = {{"RUNNER_UNSTABLE", "1"}, {"RUNNER_THREADS", "1"}},
     .program = TABLE_FIXTURE},
    {.name = "table_list", .arguments = {"--list"}, .program = TABLE_FIXTURE},
    {.name = "table_list_json",
     .arguments = {"-Zunstable-options", "--format", "json", "--list"},
     .environment = {{"RUNNER_UNSTABLE", "1"}},
     .program = TABLE_FIXTURE},
    {.name = "table_rows_not_made",
     .arguments = {"--list"},
     .environment = {{"TABLE_FIXTURE_BROKEN", "1"}},
     .program = TABLE_FIXTURE},
    {.name = "terse_colour",
     .arguments = {"--color", "always", "--format", "terse", "pass_quietly", "fail_check",
                   "ignored_with_message"},
     .environment = {{"RUNNER_THREADS", "1"},
                     {"TERM", "approval-unknown"},
                     {"TERMINFO_DIRS", "/nonexistent"},
                     {"MSYSCON", "mintty.exe"}}},
    // A lone ignored case says why after the summary.
    {.name = "terse_lone_ignored",
     .arguments = {"--format", "terse", "--exact", "ignored_with_message"},
     .environment = {{"RUNNER_THREADS", "1"}}},
    {.name = "terse_one_worker",
     .arguments = {"--format", "terse", "--skip", "crash"},
     .environment = {{"RUNNER_THREADS", "1"}}},
    // Only passing cases: the marks and the 87-mark line break come out the
    // same whatever order the two workers finish in.
    {.name = "terse_several_workers",
     .arguments = {"--format", "terse", "trivial"},
     .environment = {{"RUNNER_THREADS", "2"}}},
    // Nothing but the message, and no logfile warning.
    {.name = "usage_error", .arguments = {"--logfile", "/dev/null", "--test-threads=0"}},
};

// ---- running the fixture --------------------------------------------------

using TempDir = test_support::ScopedTempDir;

struct FixtureRun {
  std::string out;
  std::string err;
  std::string ending;  // "exit status 0", "killed by signal 6"
};

using test_support::read_file;

// What a test driver such as Bazel tells the runner (and a test run under
// one inherits).
bool is_driver_setting(std::string_view name) {
  return name.starts_with("TEST_") || name.starts_with("TESTBRIDGE_") || name == "XML_OUTPUT_FILE";
}

// The inherited environment without the settings that would change a report
// (the runner's own, GitHub's, and what decides colour), plus the row's
// settings.
std::vector<std::string> child_environment(const ApprovalRow& row) {
  std::vector<std::string> entries;
  for (std::string& entry : test_support::inherited_environment()) {
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    const bool varies = name.starts_with("RUNNER_") || name.starts_with("GITHUB_") ||
                        name.starts_with("TERM") || name == "MSYSCON" || name == "APPROVE" ||
                        is_driver_setting(name);
    if (!varies) entries.push_back(std::move(entry));
  }
  for (const auto& [name, value] : row.environment) entries.push_back(name + "=" + value);
  return entries;
}

// Runs the fixture with its output streams in files: no pipe to drain, and
// nothing is lost when the fixture dies.
FixtureRun run_fixture(const ApprovalRow& row, const fs::path& scratch) {
  std::vector<std::string> arguments = {row.program};
  arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
  const fs::path out_file = scratch / "stdout";
  const fs::path err_file = scratch / "stderr";
  const int status =
      test_support::run_to_files(arguments, child_environment(row), out_file, err_file);
  return {read_file(out_file), read_file(err_file), test_support::ChildResult{status, ""}.ending()};
}

// ---- scrubbing --------------------------------------------------------------

// Times, thread ids, source positions (they move when the fixture is edited)
// and temporary paths; escape characters are shown as "\x1b" so that colour
// sequences read plainly in files and diffs.
std::string scrub(std::string text) {
  static const std::vector<test_support::ScrubRule> kRules = {
      {std::regex(R"( <\d+\.\d{3}s>)"), " <#.###s>"},
      {std::regex(R"(finished in \d+\.\d{2}s)"), "finished in #.##s"},
      {std::regex(R"("exec_time": \d+(\.\d+)?)"), R"("exec_time": #)"},
      {std::regex(R"( time="(?!0")\d+(\.\d+)?")"), R"( time="#")"},  // "0": not timed
      {std::regex(R"(' \(\d+\) panicked at )"), "' (<thread id>) panicked at "},
      {std::regex(R"((\.cpp|\.hpp):\d+:\d+)"), "$1:<line>:<column>"},
      {std::regex(R"(\.cpp" line="\d+")"), R"(.cpp" line="<line>")"},
      {std::regex(test_support::regex_escape(APPROVAL_FIXTURE)), "<fixture>"},
      {std::regex(test_support::regex_escape(RETRY_FIXTURE)), "<fixture>"},
      {std::regex(test_support::regex_escape(SKIP_FIXTURE)), "<fixture>"},
      {std::regex(test_support::regex_escape(TABLE_FIXTURE)), "<fixture>"},
      {std::regex(test_support::regex_escape(DUPLICATE_FIXTURE)), "<fixture>"},
      {std::regex(test_support::regex_escape(fs::temp_directory_path().string()) + R"([^\s"'<>]*)"),
       "<temp path>"},
      {std::regex("\x1b"), R"(\x1b)"},
  };
  return test_support::scrub(std::move(text), kRules);
}

// Sorts the lines "test ..." that follow "running N tests" up to the next
// empty line.
std::string sort_result_lines(const std::string& text) {
  const auto start_line = text.find("\nrunning ");
  if (start_line == std::string::npos) return text;
  const auto first = text.find('\n', start_line + 1) + 1;
  auto end = text.find("\n\n", first);
  end = end == std::string::npos ? text.size() : end + 1;
  std::vector<std::string> lines;
  std::size_t at = first;
  while (at < end) {
    const auto line_end = text.find('\n', at);
    lines.push_back(text.substr(at, line_end + 1 - at));
    at = line_end + 1;
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted = text.substr(0, first);
  for (const std::string& line : lines) sorted += line;
  return sorted + text.substr(end);
}

std::string approval_text(const ApprovalRow& row, const FixtureRun& run) {
  std::string out = scrub(run.out);
  if (row.every_time_varies)
    out = std::regex_replace(out, std::regex(R"( time="0")"), R"( time="#")");
  if (row.sort_result_lines) out = sort_result_lines(out);
  std::string text = out;
  if (!run.err.empty()) text += "\n[stderr]\n" + scrub(run.err);
  return text + "\n[" + run.ending + "]\n";
}

class ApprovedReport : public ::testing::TestWithParam<ApprovalRow> {};

TEST_P(ApprovedReport, MatchesTheApprovedFile) {
  const ApprovalRow& row = GetParam();
  TempDir scratch;
  const std::string received = approval_text(row, run_fixture(row, scratch.path()));

  test_support::expect_approved(APPROVED_DIR, row.name, received);
}

INSTANTIATE_TEST_SUITE_P(Approval, ApprovedReport, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ApprovalRow>& row_info) {
                           return row_info.param.name;
                         });

// ---- the seeded order, computed apart from the runner ----------------------

// The case names of the lines "<name><separator>..." (listing) or
// "test <name><separator>..." (results), one per line.
std::string names_before(const std::string& text, std::string_view prefix,
                         std::string_view separator) {
  std::string names;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, line_end - at);
    const std::size_t name_end = line.find(separator);
    if (line.starts_with(prefix) && name_end != std::string_view::npos) {
      names += std::string(line.substr(prefix.size(), name_end - prefix.size())) + "\n";
    }
    at = line_end + 1;
  }
  return names;
}

TEST(ShuffledRun, StartsCasesInTheOrderOfAnIndependentSipHash) {
  TempDir scratch;
  ApprovalRow listing{.name = "listing", .arguments = {"--list", "-q"}, .environment = {}};
  listing.arguments.insert(listing.arguments.end(), kShuffledFilters.begin(),
                           kShuffledFilters.end());
  const std::string selected = names_before(run_fixture(listing, scratch.path()).out, "", ": test");
  ASSERT_GT(selected.size(), 0u);

  const ApprovalRow shuffled{.name = "shuffled",
                             .arguments = shuffled_run_arguments(),
                             .environment = {{"RUNNER_UNSTABLE", "1"}}};
  const FixtureRun run = run_fixture(shuffled, scratch.path());
  ASSERT_EQ(run.ending, "exit status 0") << run.out << run.err;

  std::vector<std::string> names;
  for (std::size_t at = 0; at < selected.size(); at = selected.find('\n', at) + 1) {
    names.push_back(selected.substr(at, selected.find('\n', at) - at));
  }
  const auto orders = test_support::independent_shuffle(names, {kShuffleSeed});
  if (!orders) GTEST_SKIP() << "python3 is not available";
  ASSERT_EQ(orders->size(), 1u);
  std::string expected;
  for (const std::size_t index : orders->front()) expected += names.at(index) + "\n";
  EXPECT_EQ(names_before(run.out, "test ", " ... "), expected);
  EXPECT_NE(expected, selected) << "the seed should change the order of these cases";
}

// ---- a test driver's files ---------------------------------------------------

// One worker: the JUnit documents of two runs of a shard then list the cases
// in the same order. The slow and crashing cases stay out.
ApprovalRow driver_row(std::string name,
                       std::vector<std::pair<std::string, std::string>> environment) {
  environment.emplace_back("RUNNER_THREADS", "1");
  return {.name = std::move(name),
          .arguments = {"--skip", "crash", "--skip", "slow"},
          .environment = std::move(environment)};
}

// Where the C streams stay uncaptured (Windows), what the fixture's cases
// print with printf and puts reaches the printed JUnit document itself.
std::string without_uncaptured_c_stream_lines(std::string printed) {
  if (runner::detail::captures_c_streams()) return printed;
  for (const std::string_view line : {"to printf\n", "to puts\n"}) {
    for (std::size_t at = printed.find(line); at != std::string::npos; at = printed.find(line)) {
      printed.erase(at, line.size());
    }
  }
  return printed;
}

TEST(DriverProtocol, ThreeShardsRunEachCaseOnceAndLeaveTheDriversFiles) {
  TempDir scratch;
  const std::string all_cases =
      names_before(run_fixture(driver_row("all", {}), scratch.path()).out, "test ", " ... ");
  ASSERT_NE(all_cases, "");
  std::map<std::string, int> runs;
  for (const std::string index : {"0", "1", "2"}) {
    const fs::path status = scratch.file("status" + index);
    const fs::path xml = scratch.file("test" + index + ".xml");
    const fs::path premature = scratch.file("premature" + index);
    const std::vector<std::pair<std::string, std::string>> shard = {{"TEST_TOTAL_SHARDS", "3"},
                                                                    {"TEST_SHARD_INDEX", index}};
    auto environment = shard;
    environment.insert(environment.end(), {{"TEST_SHARD_STATUS_FILE", status.string()},
                                           {"XML_OUTPUT_FILE", xml.string()},
                                           {"TEST_PREMATURE_EXIT_FILE", premature.string()}});
    const FixtureRun run = run_fixture(driver_row("shard", environment), scratch.path());
    EXPECT_EQ(run.ending, "exit status 101") << "the fixture has failing cases";
    std::istringstream names(names_before(run.out, "test ", " ... "));
    for (std::string name; std::getline(names, name);) ++runs[name];
    EXPECT_TRUE(fs::exists(status)) << "shard " << index;
    EXPECT_FALSE(fs::exists(premature)) << "a normal end removes it; shard " << index;

    // The file holds what `--format junit` prints for the same shard.
    ApprovalRow junit = driver_row("junit", shard);
    junit.arguments.insert(junit.arguments.end(), {"-Zunstable-options", "--format", "junit"});
    junit.environment.emplace_back("RUNNER_UNSTABLE", "1");
    const std::string printed =
        without_uncaptured_c_stream_lines(run_fixture(junit, scratch.path()).out);
    ASSERT_NE(printed, "");
    EXPECT_EQ(scrub(read_file(xml)), scrub(printed)) << "shard " << index;
  }
  std::string union_of_shards;
  for (const auto& [name, count] : runs) {
    EXPECT_EQ(count, 1) << name;
    union_of_shards += name + "\n";
  }
  std::string sorted_all;
  std::istringstream names(all_cases);
  std::vector<std::string> all;
  for (std::string name; std::getline(names, name);) all.push_back(name);
  std::sort(all.begin(), all.end());
  for (const std::string& name : all) sorted_all += name + "\n";
  EXPECT_EQ(union_of_shards, sorted_all);
}

TEST(DriverProtocol, OnlyACrashLeavesThePrematureExitFile) {
  struct Row {
    std::string filter;
    std::string ending;
    bool left;
  };
  const Row rows[] = {
      {"pass_quietly", "exit status 0", false},
      {"fail_check", "exit status 101", false},
      {"crash_abort", runner::test::abort_ending(), true},
  };
  for (const Row& row : rows) {
    TempDir scratch;
    const fs::path premature = scratch.file("premature");
    const ApprovalRow run_row{
        .name = row.filter,
        .arguments = {"--exact", row.filter},
        .environment = {{"RUNNER_THREADS", "1"}, {"TEST_PREMATURE_EXIT_FILE", premature.string()}}};
    const FixtureRun run = run_fixture(run_row, scratch.path());
    EXPECT_EQ(run.ending, row.ending) << row.filter;
    EXPECT_EQ(fs::exists(premature), row.left) << row.filter;
  }
}

TEST(DriverProtocol, AStatusFileIsTouchedOnlyWhenTheRunIsSharded) {
  TempDir scratch;
  const fs::path status = scratch.file("status");
  const ApprovalRow row{.name = "unsharded",
                        .arguments = {"--exact", "pass_quietly"},
                        .environment = {{"TEST_SHARD_STATUS_FILE", status.string()}}};
  EXPECT_EQ(run_fixture(row, scratch.path()).ending, "exit status 0");
  EXPECT_FALSE(fs::exists(status));
}

TEST(DriverProtocol, AFileThatCannotBeMadeStopsTheRunNamingItsVariableAndPath) {
  struct Row {
    std::string variable;
    bool sharded;            // the status file is made only for a sharded run
    bool annotated = false;  // the summary is written only with GitHub's annotations
  };
  const Row rows[] = {
      {"XML_OUTPUT_FILE", false},
      {"TEST_SHARD_STATUS_FILE", true},
      {"TEST_PREMATURE_EXIT_FILE", false},
      {"GITHUB_STEP_SUMMARY", false, true},
  };
  for (const Row& row : rows) {
    TempDir scratch;
    const fs::path file = scratch.file("missing") / "file";
    ApprovalRow run_row{.name = row.variable,
                        .arguments = {"--exact", "pass_quietly"},
                        .environment = {{row.variable, file.string()}}};
    if (row.sharded) {
      run_row.environment.insert(run_row.environment.end(),
                                 {{"TEST_TOTAL_SHARDS", "1"}, {"TEST_SHARD_INDEX", "0"}});
    }
    if (row.annotated) run_row.environment.emplace_back("RUNNER_ANNOTATE", "github");
    const FixtureRun run = run_fixture(run_row, scratch.path());
    EXPECT_EQ(run.ending, "exit status 101") << row.variable;
    EXPECT_EQ(run.out, "") << "no case ran; " << row.variable;
    EXPECT_EQ(run.err, "error: cannot create " + row.variable + " `" + file.string() +
                           "`: " + runner::test::missing_directory_error_text() + "\n");
  }
}

TEST(DriverProtocol, AFilterThatSelectsNoCaseStopsTheRunWhileAnEmptyShardPasses) {
  struct Row {
    std::vector<std::pair<std::string, std::string>> environment;
    std::string ending;
    std::string err;
    std::string out_start;
  };
  const Row rows[] = {
      {{{"TESTBRIDGE_TEST_ONLY", "no_such_case"}},
       "exit status 101",
       "error: TESTBRIDGE_TEST_ONLY is `no_such_case`, which selects no case.\n",
       ""},
      {{{"TESTBRIDGE_TEST_ONLY", "pass_*"}},
       "exit status 101",
       "error: TESTBRIDGE_TEST_ONLY is `pass_*`, which selects no case.\n",
       ""},
      // More shards than cases: this one holds none, and passes.
      {{{"TEST_TOTAL_SHARDS", "1000"}, {"TEST_SHARD_INDEX", "999"}},
       "exit status 0",
       "",
       "\nrunning 0 tests\n"},
      {{{"TEST_TOTAL_SHARDS", "1000"},
        {"TEST_SHARD_INDEX", "999"},
        {"TESTBRIDGE_TEST_ONLY", "pass_quietly"}},
       "exit status 0",
       "",
       "\nrunning 0 tests\n"},
  };
  for (const Row& row : rows) {
    TempDir scratch;
    const FixtureRun run = run_fixture(driver_row("filter", row.environment), scratch.path());
    EXPECT_EQ(run.ending, row.ending) << run.err;
    EXPECT_EQ(run.err, row.err);
    EXPECT_TRUE(run.out.starts_with(row.out_start)) << run.out;
  }
}

// ---- GitHub Actions ----------------------------------------------------------

// Annotations on standard error, and one summary table after what the step's
// file held, across a whole run and two runs of one case each, as CTest runs
// them; standard output stays what it is without them.
TEST(GithubApproval, AnnotationsOnStandardErrorAndOneSummaryTableAcrossProcesses) {
  TempDir scratch;
  const fs::path summary = scratch.file("summary.md");
  std::ofstream(summary, std::ios::binary) << "An earlier step's summary.\n";
  const auto on_github = [&](ApprovalRow row) {
    row.environment.insert(row.environment.end(), {{"RUNNER_ANNOTATE", "github"},
                                                   {"GITHUB_STEP_SUMMARY", summary.string()}});
    return row;
  };
  const ApprovalRow whole{
      .name = "whole",
      // Two passed cases far apart in time, so the slowest come in one order.
      .arguments = {"fail_check", "expect_failure_but_passes", "expect_failure_not_matching",
                    "slow_sleeps_200ms", "pass_quietly", "ignored_with_message"},
      .environment = {{"RUNNER_THREADS", "1"}}};
  const FixtureRun plain = run_fixture(whole, scratch.path());
  const FixtureRun annotated = run_fixture(on_github(whole), scratch.path());
  EXPECT_EQ(scrub(annotated.out), scrub(plain.out)) << "standard output does not change";
  EXPECT_EQ(annotated.ending, plain.ending);
  std::string received = "[whole run: standard error]\n" + scrub(annotated.err);
  for (const std::string name : {"fail_check", "pass_quietly"}) {
    const FixtureRun one =
        run_fixture(on_github({.name = name, .arguments = {"--exact", name}}), scratch.path());
    received += "[" + name + " alone: standard error]\n" + scrub(one.err);
  }
  received += "[summary]\n" + read_file(summary);
  // Places as the annotations and the summary's cells write them, and times.
  received =
      test_support::scrub(std::move(received),
                          {{std::regex(R"(,line=\d+,)"), ",line=<line>,"},
                           {std::regex(R"(\.cpp&#58;\d+&#58;\d+)"), ".cpp&#58;<line>&#58;<column>"},
                           {std::regex(R"(\| \d+\.\d{3} s \|)"), "| #.### s |"}});
  test_support::expect_approved(APPROVED_DIR, "github_annotations_and_summary", received);
}

}  // namespace
