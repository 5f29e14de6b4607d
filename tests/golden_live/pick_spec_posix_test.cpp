// The pick-spec cases end to end: golden_live is run with one case selected
// against fake tools (shell scripts) that print well-formed, wrong or hostile
// answers. Each must fail its case at the right check with the exact message,
// at a line of that case, and never bring the suite down.

#include <gtest/gtest.h>
#include <time.h>  // timegm

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iomanip>  // std::get_time
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "json/json_reader.hpp"
#include "runner/check.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/json_checks.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::ScopedTempDir;
using test_support::write_script;

// These names are used twice: to select the case with --exact and to find its body in
// tests/golden_live.cpp. A case renamed there has to be renamed here too.
constexpr std::string_view kZeroAgents = "pick_spec_zero_agents_emits_prompt_new";
constexpr std::string_view kOneOffline = "pick_spec_one_offline_agent_emits_auto";
constexpr std::string_view kThreeOffline =
    "pick_spec_three_offline_agents_emits_pick_sorted_by_recency";
constexpr std::string_view kAllOnline = "pick_spec_all_online_agents_emits_all_live";
constexpr std::string_view kResolve = "pick_spec_resolve_invalid_id_returns_error";

// What golden_live printed and how it ended, with the one case's failure
// message and its place when it failed.
struct CaseRun {
  std::string report;
  int exit_code = -1;
  std::optional<std::string> failure;
  unsigned failure_line = 0;
  std::filesystem::path temp_dir;  // where its sandbox was made
};

// Runs golden_live with only `case_name` selected against `tool`.
CaseRun run_case(std::string_view case_name, const std::filesystem::path& tool) {
  // The suite runs as a whole program with LARK_BINARY naming the tool, so a test here sees just
  // its printed text, its exit code and its temporary directory.
  const test_support::SuiteRun suite = test_support::run_suite({"--exact", std::string(case_name)},
                                                               {{"LARK_BINARY", tool.native()}});
  CaseRun run{suite.printed(), suite.exit, std::nullopt, 0, suite.temp_dir};
  // Group 1 is the line and group 2 the message. The message may span lines, which a dot would not
  // match, hence [\s\S]; the lazy repeat stops at the first note line. From "panicked at
  // tests/golden_live.cpp:88:3:", then "boom", then the note, come 88 and "boom".
  static const std::regex kPanic(
      R"(panicked at tests/golden_live\.cpp:(\d+):\d+:\n([\s\S]*?)\nnote: run with `)");
  std::smatch match;
  if (std::regex_search(run.report, match, kPanic)) {
    run.failure_line = static_cast<unsigned>(std::stoul(match[1]));
    run.failure = match[2];
  }
  return run;
}

// `path` as `pwd -P` shows it: with no link in it. (The run's temporary
// directory is gone by now; its parent is not.)
std::string physical(const std::filesystem::path& path) {
  // weakly_canonical resolves the part of the path that exists and appends the rest unchanged,
  // whereas canonical would fail on the removed directory.
  return std::filesystem::weakly_canonical(path).native();
}

// The lines of tests/golden_live.cpp that hold the body of `case_name`.
std::pair<unsigned, unsigned> case_lines(std::string_view case_name) {
  std::ifstream source(std::filesystem::path(build_config::kProjectRoot) / "tests/golden_live.cpp");
  const std::string head = "RUNNER_CASE(" + std::string(case_name) + ")";
  std::string line;
  unsigned number = 0;
  unsigned first = 0;
  while (std::getline(source, line)) {
    ++number;
    if (first == 0 && line.starts_with(head)) first = number;
    // The body ends at the first line that is exactly "}", so this relies on the closing brace
    // standing in the first column and on inner braces being indented.
    if (first != 0 && line == "}") return {first, number};
  }
  ADD_FAILURE() << "no case " << case_name << " in tests/golden_live.cpp";
  return {0, 0};
}

// A fake tool that prints `out` and `err` whatever it is asked, and exits with `status`.
std::filesystem::path fake_tool(const std::filesystem::path& dir, const std::string& out,
                                const std::string& err = "", int status = 0) {
  // write_bytes gives a true value on error, so this branch is the failure path.
  if (write_bytes(dir / "out", out) || write_bytes(dir / "err", err)) {
    ADD_FAILURE() << "cannot write the fake tool's output";
  }
  // The script prints the bytes from files instead of holding them itself. Quotes, invalid UTF-8
  // or 100,000 brackets thus reach the output without passing through shell quoting. Just the two
  // paths are quoted, so they must not contain an apostrophe.
  return write_script(dir, "lark",
                      "cat '" + (dir / "out").native() + "'\ncat '" + (dir / "err").native() +
                          "' >&2\nexit " + std::to_string(status));
}

// Takes the expected error from the JSON reader itself, so the expectations follow its wording and
// positions. Text that does parse is recorded as a test failure, and a default error is returned.
json::ParseError reader_error(std::string_view text) {
  auto result = json::parse(text);
  if (auto* error = std::get_if<json::ParseError>(&result)) return *error;
  ADD_FAILURE() << "parses: " << text;
  return {};
}

std::string labelled(std::string_view label, std::string_view reader_input) {
  return std::string(label) + ": " + json::debug_description(reader_error(reader_input));
}

// Rebuilds the text of a failed equality check. With no message, 1 against 0 gives the assertion
// line without a colon, followed by "  left: 1" and " right: 0". The operands must already be in
// the runner's printed form, with quotes around strings.
std::string equality(std::string_view message, std::string_view left, std::string_view right) {
  std::string text = "assertion `left == right` failed";
  if (!message.empty()) text += ": " + std::string(message);
  return text + "\n  left: " + std::string(left) + "\n right: " + std::string(right);
}

// Provokes the failure in this process and returns its message, so the expected text is whatever
// the runner says about an absent value.
std::string absent_value_report() {
  try {
    runner::require_value(std::optional<int>{});
  } catch (const runner::CheckFailure& failure) {
    return failure.message();
  }
  return "";
}

// One scripted answer and the outcome it should lead to. The field what only labels the trace,
// while out and err are printed byte for byte by the fake tool.
struct ToolAnswer {
  std::string_view case_name;
  std::string what;
  std::string out;
  std::string err;
  int status;
  std::string failure;  // empty: the case passes
};

// Runs each answer's case against a tool that gives that answer, and checks
// how the case ended, where, and that the suite cleaned up and kept going.
void expect_outcomes(const std::vector<ToolAnswer>& answers) {
  for (const ToolAnswer& answer : answers) {
    SCOPED_TRACE(std::string(answer.case_name) + ": " + answer.what);
    // Each answer gets a fresh directory, because fake_tool uses the same file names every time.
    const ScopedTempDir tool_dir;
    const CaseRun run = run_case(answer.case_name,
                                 fake_tool(tool_dir.path(), answer.out, answer.err, answer.status));
    if (answer.failure.empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.report;
      EXPECT_NE(run.report.find("test result: ok. 1 passed; 0 failed"), std::string::npos)
          << run.report;
      continue;
    }
    // 101 is how the suite ends when a case failed, which tells a reported failure apart from a
    // crash or from the tool's own exit code.
    EXPECT_EQ(run.exit_code, 101) << run.report;
    EXPECT_NE(run.report.find("test result: FAILED. 0 passed; 1 failed"), std::string::npos)
        << run.report;
    // Guards the dereference below. It leaves the whole function, so the remaining answers are not
    // tried after a failure without a readable message.
    ASSERT_TRUE(run.failure) << run.report;
    EXPECT_EQ(*run.failure, answer.failure);
    const auto [first, last] = case_lines(answer.case_name);
    // Both bounds are strict: the line must lie between the case's heading and its closing brace,
    // so a failure reported from a shared helper's line would be noticed.
    EXPECT_GT(run.failure_line, first);
    EXPECT_LT(run.failure_line, last);
  }
}

constexpr std::string_view kGoodPromptNew =
    R"({"kind":"prompt-new","options":[{"label":"repo-bug-handler","description":"a"},)"
    R"({"label":"b","description":"b"},{"label":"c","description":"c"}]})";
constexpr std::string_view kGoodPick =
    R"({"kind":"pick","options":[{"label":"doyle","description":"last active 3 hours ago"},)"
    R"({"label":"todlando","description":"last active 1 day ago"},)"
    R"({"label":"deployah","description":"last active 5 days ago"}],"body_addendum":"x"})";
// The j delimiter is needed because the text contains a closing parenthesis followed by a quote,
// which would end a plain raw string early.
constexpr std::string_view kGoodAllLive =
    R"j({"kind":"all-live","options":[{"label":"Fork doyle","description":"live (pid 1, since x)"}]})j";

TEST(PickSpecCases, PassOnAnswersThatHoldEveryCheck) {
  // These answers also mark what the checks leave open: blank lines around the JSON, a
  // body_addendum on a pick, and an error that is an empty string. The later tests change one
  // thing at a time and expect a failure.
  expect_outcomes({
      {kZeroAgents, "three starters", std::string(kGoodPromptNew) + "\n", "", 0, ""},
      {kOneOffline, "auto, blank lines around it", "\n\n{\"kind\":\"auto\",\"id\":\"doyle\"}\n\n",
       "", 0, ""},
      {kThreeOffline, "pick by recency", std::string(kGoodPick), "", 0, ""},
      {kAllOnline, "all-live without body_addendum", std::string(kGoodAllLive), "", 0, ""},
      {kResolve, "an empty error text", R"({"kind":"resolve","error":""})", "", 0, ""},
  });
}

TEST(PickSpecCases, UnreadableOutputFailsTheJsonStep) {
  // Deep enough that a reader recursing without a limit could exhaust the stack. It has to come
  // back as an ordinary parse error, both in the suite and in reader_error here.
  const std::string deep(100'000, '[');
  // The expected errors are those for the text without its outer newlines, while the zero-agents
  // message still quotes the raw output: a lone newline gives the error for empty text but shows
  // "\n". The two invalid bytes become two replacement characters before the text is parsed.
  expect_outcomes({
      {kZeroAgents, "empty output", "", "", 0,
       "invalid JSON: " + error_sentence(reader_error("")) + " \u2014 stdout: \"\""},
      {kZeroAgents, "one blank line", "\n", "", 0,
       "invalid JSON: " + error_sentence(reader_error("")) + " \u2014 stdout: \"\\n\""},
      {kOneOffline, "two objects", "{\"kind\":\"auto\"}\n{\"kind\":\"auto\"}\n", "", 0,
       labelled("valid JSON on auto", "{\"kind\":\"auto\"}\n{\"kind\":\"auto\"}")},
      {kResolve, "100,000 nested arrays", deep, "", 0, labelled("valid JSON on resolve", deep)},
      {kThreeOffline, "invalid UTF-8", "\xff\xfe{\"kind\":\"pick\"}", "", 0,
       labelled("valid JSON on pick", "\ufffd\ufffd{\"kind\":\"pick\"}")},
      {kAllOnline, "text after the object", std::string(kGoodAllLive) + " ok", "", 0,
       labelled("valid JSON on all-live", std::string(kGoodAllLive) + " ok")},
  });
}

TEST(PickSpecCases, ExitCodeIsCheckedBeforeTheOutputIsRead) {
  // The outputs differ in quality on purpose. "not json" together with exit 1 must be reported as
  // the exit code, not as a JSON error. The first two cases carry a message with the decoded
  // standard error, the other two compare the bare codes.
  expect_outcomes({
      {kZeroAgents, "exit 3, stderr shown decoded", std::string(kGoodPromptNew),
       "bad \xff registry\n", 3,
       equality("pick-spec should exit 0; stderr=bad \ufffd registry\n", "3", "0")},
      {kAllOnline, "exit 1, empty stderr", "not json", "", 1,
       equality("pick-spec should exit 0; stderr=", "1", "0")},
      {kResolve, "refuses the id by its exit code", R"({"kind":"resolve","error":"no"})",
       "invalid agent id\n", 1, equality("", "1", "0")},
      {kOneOffline, "exit 2", "", "", 2, equality("", "2", "0")},
  });
}

TEST(PickSpecCases, WrongAnswersFailTheirCheck) {
  const std::string absent = absent_value_report();
  // Each answer is right up to the check it is meant to fail, since a case stops at its first
  // failure. A missing member is compared as Null, but a body_addendum that is present and null
  // still counts as present. Numbers are shown as they were written, so 7e0 stays 7e0. With the
  // last two agents swapped, doyle passes and the second place is reported.
  expect_outcomes({
      {kOneOffline, "kind missing", R"({"id":"doyle"})", "", 0, equality("", "Null", "\"auto\"")},
      {kOneOffline, "kind is a number", R"({"kind":1,"id":"doyle"})", "", 0,
       equality("", "Number(1)", "\"auto\"")},
      {kOneOffline, "another id", R"({"kind":"auto","id":"Doyle"})", "", 0,
       equality("", "String(\"Doyle\")", "\"doyle\"")},
      {kZeroAgents, "options an object", R"({"kind":"prompt-new","options":{}})", "", 0,
       "options array"},
      {kZeroAgents, "two starters",
       R"({"kind":"prompt-new","options":[{"label":"repo-bug-handler"},{"label":"b"}]})", "", 0,
       equality("prompt-new surfaces top-3 starters", "2", "3")},
      {kZeroAgents, "another first starter",
       R"({"kind":"prompt-new","options":[{"label":"x"},{"label":"y"},{"label":"z"}]})", "", 0,
       equality("", "String(\"x\")", "\"repo-bug-handler\"")},
      {kThreeOffline, "file order instead of recency",
       R"({"kind":"pick","options":[{"label":"deployah"},{"label":"doyle"},{"label":"todlando"}]})",
       "", 0, equality("", "String(\"deployah\")", "\"doyle\"")},
      {kThreeOffline, "last two swapped",
       R"({"kind":"pick","options":[{"label":"doyle"},{"label":"deployah"},{"label":"todlando"}]})",
       "", 0, equality("", "String(\"deployah\")", "\"todlando\"")},
      {kThreeOffline, "description without ago",
       R"({"kind":"pick","options":[{"label":"doyle","description":"3 \"hours\""},)"
       R"({"label":"todlando"},{"label":"deployah"}]})",
       "", 0, "description should end with ' ago': 3 \"hours\""},
      {kThreeOffline, "description a number",
       R"({"kind":"pick","options":[{"label":"doyle","description":3},)"
       R"({"label":"todlando"},{"label":"deployah"}]})",
       "", 0, absent},
      {kAllOnline, "pick instead of all-live", std::string(kGoodPick), "", 0,
       equality("every known agent online \u2192 all-live", "String(\"pick\")", "\"all-live\"")},
      {kAllOnline, "two options",
       R"({"kind":"all-live","options":[{"label":"Fork doyle"},{"label":"Fork x"}]})", "", 0,
       equality("", "2", "1")},
      {kAllOnline, "label without Fork",
       R"j({"kind":"all-live","options":[{"label":"doyle","description":"live (pid 1)"}]})j", "", 0,
       equality("D-08 prefix convention", "String(\"doyle\")", "\"Fork doyle\"")},
      {kAllOnline, "description not live",
       R"({"kind":"all-live","options":[{"label":"Fork doyle","description":"offline"}]})", "", 0,
       "description: offline"},
      {kAllOnline, "body_addendum null",
       R"j({"kind":"all-live","options":[{"label":"Fork doyle","description":"live (1)"}],)j"
       R"("body_addendum":null})",
       "", 0, "D-06: no body_addendum"},
      {kResolve, "error null", R"({"kind":"resolve","error":null})", "", 0,
       R"(invalid id should set error field; got Object {"kind": String("resolve"), "error": Null})"},
      {kResolve, "error a number", R"({"kind":"resolve","error":7e0})", "", 0,
       R"(invalid id should set error field; got Object {"kind": String("resolve"), "error": Number(7e0)})"},
      {kResolve, "error missing", R"({"kind":"resolve","id":"x","known":false})", "", 0,
       R"(invalid id should set error field; got Object {"kind": String("resolve"), "id": String("x"), "known": Bool(false)})"},
  });
}

TEST(PickSpecCases, ToolThatCannotStartFailsWithTheCasesOwnText) {
  // Built from ENOENT through the runner's own formatter, so the expectation does not fix the
  // system's wording.
  const std::string missing =
      runner::debug_description(std::error_code(ENOENT, std::system_category()));
  const struct {
    std::string_view case_name;
    std::string failure;
  } cases[] = {
      {kZeroAgents, "pick-spec failed: " + missing},
      {kAllOnline, "pick-spec failed: " + missing},
      {kResolve, "pick-spec --resolve failed: " + missing},
  };
  for (const auto& c : cases) {
    const ScopedTempDir tool_dir;
    // The directory exists and just the file in it does not, so starting the tool fails with
    // ENOENT.
    const CaseRun run = run_case(c.case_name, tool_dir.path() / "no-such-lark");
    EXPECT_EQ(run.exit_code, 101) << run.report;
    // Compares an optional with a string, so a run without a readable failure is unequal and needs
    // no separate check.
    EXPECT_EQ(run.failure, c.failure) << run.report;
  }
}

// Fake tools that report what they were given: their arguments, working
// directory, environment and the fixtures they find, as a failure message
// that carries their standard error or output.

TEST(PickSpecCases, AllOnlineToolFindsDoyleLiveInTheDataHome) {
  const ScopedTempDir tool_dir;
  // Everything goes to standard error and the script exits with 1, because the exit code check
  // quotes standard error in its message. The printf format is repeated for each argument, so two
  // arguments print as "live|pick-spec|" and an argument with a blank would still show as one. The
  // ready line appears only if the file exists and is empty.
  const auto tool = write_script(tool_dir.path(), "lark", R"sh(
{
  printf 'args='; printf '%s|' "$@"; echo
  echo "cwd=$(pwd -P)"
  echo "home=$HOME|$USERPROFILE|$QZT_HOME"
  echo "parent=$PPID"
  echo "registry=$(cat .claude/LIVE_AGENT_IDS.json)"
  echo "record=$(cat "$QZT_HOME/larkery/doyle/info.json")"
  test -f "$QZT_HOME/larkery/doyle/ready" && test ! -s "$QZT_HOME/larkery/doyle/ready" && echo ready
} >&2
exit 1)sh");
  const CaseRun run = run_case(kAllOnline, tool);
  ASSERT_TRUE(run.failure) << run.report;
  // The script prints its directory with pwd -P, so the expected parent needs its links resolved
  // too.
  const std::string sandbox = physical(run.temp_dir) + "/\\.tmp[A-Za-z0-9]{6}";
  // The back-references tie the values together. \1 is the sandbox seen in the working directory,
  // which HOME, USERPROFILE and the start of QZT_HOME must repeat. \2 is the tool's parent
  // process, which must be the pid in the record, so the record names the very process that
  // started the tool.
  const std::regex expected(
      "assertion `left == right` failed: pick-spec should exit 0; stderr="
      "args=live\\|pick-spec\\|\n"
      "cwd=(" +
      sandbox +
      ")/repo\n"
      "home=\\1\\|\\1\\|\\1/\\.qzt\n"
      "parent=(\\d+)\n"
      "registry=\\{\"version\":2,\"ids\":\\[\\{\"id\":\"doyle\",\"last_active\":"
      "\"2026-05-10T14:00:00Z\"\\}\\],\"last_used\":\"doyle\"\\}\n"
      "record=\\{\"lark_id\":\"doyle\",\"started\":\"2026-05-10T14:00:00Z\",\"mode\":\"test\","
      "\"pid\":\\2,\"session_id\":\"sess-1\",\"state\":\"live\",\"parent_pid\":null,"
      "\"parent_id\":null,\"agent_id\":null,\"cwd\":null\\}\n"
      "ready\n"
      "\n  left: 1\n right: 0");
  EXPECT_TRUE(std::regex_match(*run.failure, expected)) << *run.failure;
}

TEST(PickSpecCases, ResolveToolIsAskedAboutThePathLikeIdInAnEmptyProject) {
  const ScopedTempDir tool_dir;
  // A null error fails the case's last check, whose message prints the whole object, so the extra
  // members carry the arguments, directory and file list back. ls -A also lists names starting
  // with a dot, so an empty list shows that there is no .claude directory.
  const auto tool = write_script(tool_dir.path(), "lark", R"sh(
printf '{"kind":"resolve","error":null,"args":"%s","cwd":"%s","files":"%s"}' \
  "$*" "$(pwd -P)" "$(ls -A)")sh");
  const CaseRun run = run_case(kResolve, tool);
  ASSERT_TRUE(run.failure) << run.report;
  const std::regex expected(
      R"(invalid id should set error field; got Object \{"kind": String\("resolve"\), )"
      R"("error": Null, "args": String\("live pick-spec --resolve \.\./etc/passwd"\), )"
      R"("cwd": String\(")" +
      physical(run.temp_dir) + R"(/\.tmp[A-Za-z0-9]{6}/repo"\), "files": String\(""\)\})");
  EXPECT_TRUE(std::regex_match(*run.failure, expected)) << *run.failure;
}

// The three agents' times move with the clock: 3 hours, 1 day and 5 days
// before the moment the case runs, all from one reading.
TEST(PickSpecCases, ThreeOfflineRegistryIsRelativeToOneClockReading) {
  const ScopedTempDir tool_dir;
  // The registry comes back as the first description, quotes turned into
  // apostrophes so that it stays one JSON string.
  const auto tool = write_script(tool_dir.path(), "lark", R"sh(
printf '{"kind":"pick","options":[{"label":"doyle","description":"%s"},{"label":"todlando"},{"label":"deployah"}]}' \
  "$(tr '"' "'" < .claude/LIVE_AGENT_IDS.json)")sh");
  // Taken on both sides of the run, so the clock reading inside the case must fall between the
  // two.
  const auto before = std::chrono::system_clock::now();
  const CaseRun run = run_case(kThreeOffline, tool);
  const auto after = std::chrono::system_clock::now();
  ASSERT_TRUE(run.failure) << run.report;
  // The groups follow the order of the registry: deployah, doyle, todlando. The Z stays outside
  // them because parse_time does not read it.
  const std::regex expected(
      "description should end with ' ago': "
      "\\{'version':2,'ids':\\[\\{'id':'deployah','last_active':'([0-9T:-]+)Z'\\},"
      "\\{'id':'doyle','last_active':'([0-9T:-]+)Z'\\},"
      "\\{'id':'todlando','last_active':'([0-9T:-]+)Z'\\}\\],'last_used':'doyle'\\}");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(*run.failure, match, expected)) << *run.failure;

  const auto parse_time = [](const std::string& text) {
    std::tm fields{};
    std::istringstream in(text);
    in >> std::get_time(&fields, "%Y-%m-%dT%H:%M:%S");
    EXPECT_FALSE(in.fail()) << text;
    // timegm takes the fields as UTC; mktime would shift them by the local time zone.
    return std::chrono::system_clock::from_time_t(::timegm(&fields));
  };
  using std::chrono::hours;
  const auto deployah = parse_time(match[1]);
  const auto doyle = parse_time(match[2]);
  const auto todlando = parse_time(match[3]);
  // 24 hours less 3 is 21, and 5 days less 3 hours is 117 hours. The differences are exact
  // although fractions are dropped, because times from one reading share the same fraction.
  // Separate readings could straddle a second and be one off.
  EXPECT_EQ(doyle - todlando, hours(21));
  EXPECT_EQ(doyle - deployah, hours(5 * 24 - 3));
  // The written time has lost its fraction, so the lower bound must lose its own: a reading at
  // 12:00:00.6 is written as 12:00:00, which lies before a start at 12:00:00.4. The upper bound
  // needs no rounding, since dropping a fraction only makes the time earlier.
  EXPECT_GE(doyle + hours(3), std::chrono::floor<std::chrono::seconds>(before));
  EXPECT_LE(doyle + hours(3), after);
}

}  // namespace
}  // namespace golden_live
