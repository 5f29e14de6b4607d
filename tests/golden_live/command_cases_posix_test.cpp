// The ten command cases, run in this process against fake tools: each case
// passes against a tool that keeps the contract and fails with its exact
// message, at its own line, against one that breaks it.

#include <gtest/gtest.h>

#include <algorithm>

#include "runner/case.hpp"
#include "test_support/golden_case_names.hpp"
#include "tests/golden_live/fake_lark.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedEnv;
using test_support::ScopedTempDir;
using test_support::write_fake_lark;

// Finds a case by its registered name. An unknown name throws instead of dereferencing end(), and
// run_case does not catch that type, so a typo in a table ends the test. The returned reference
// outlives the local `cases`, so registered_cases() has to give a view of lasting storage.
const runner::CaseDescriptor& descriptor_of(std::string_view name) {
  const auto cases = runner::registered_cases();
  const auto found = std::ranges::find(cases, name, &runner::CaseDescriptor::name);
  if (found == cases.end()) throw std::runtime_error("no case " + std::string(name));
  return *found;
}

// The first line of the next case in the file, or a line past the end.
unsigned end_of_case(const runner::CaseDescriptor& descriptor) {
  // Starts at the largest unsigned value so that the last case still gets a bound. With cases
  // starting at 10, 40 and 90, the one at 40 gets 90 and the one at 90 keeps the initial value.
  unsigned next = ~0u;
  for (const auto& other : runner::registered_cases()) {
    if (other.start_line > descriptor.start_line) next = std::min(next, other.start_line);
  }
  return next;
}

// `passed` stays false when a check throws, and `where` is set in that situation alone, so a
// failure given back as an outcome has no location.
struct CaseRun {
  bool passed = false;
  std::string message;
  std::optional<runner::SourceLocation> where;
};

// Runs one case with `tool` as LARK_BINARY in a temporary directory of its
// own, and checks that the case left no sandbox behind.
CaseRun run_case(std::string_view name, const std::filesystem::path& tool) {
  // Declared before the two environment guards, so it is destroyed after them.
  const ScopedTempDir temp;
  const ScopedEnv tmpdir("TMPDIR", temp.path().native());
  const ScopedEnv lark_binary("LARK_BINARY", tool.native());
  CaseRun run;
  // A case can fail in two ways: by returning an outcome with `passed` false, or by throwing
  // CheckFailure, which also carries the location. Other exceptions go on to the test framework.
  try {
    const runner::CaseOutcome outcome = descriptor_of(name).run();
    run.passed = outcome.passed;
    run.message = outcome.message;
  } catch (const runner::CheckFailure& failure) {
    run.message = failure.message();
    run.where = failure.where();
  }
  // Reached after a pass and after a caught failure alike, while `temp` still exists. As an EXPECT
  // it records the leftover and still returns the run for the caller's own checks.
  EXPECT_TRUE(entries_of(temp.path()).empty()) << name << " left its sandbox behind";
  return run;
}

TEST(CommandCases, AllPassAgainstAToolThatKeepsTheContract) {
  const ScopedTempDir bin;
  const auto tool = write_fake_lark(bin.path());
  // The leading `::` is needed: inside golden_live, plain `test_support` would name
  // golden_live::test_support.
  for (std::string_view name : ::test_support::kGoldenCommandCaseNames) {
    // One script serves all the cases, but run_case gives each a fresh directory, so a context
    // saved by one cannot turn up in the next.
    const CaseRun run = run_case(name, tool);
    EXPECT_TRUE(run.passed) << name << ": " << run.message;
  }
}

// The prelude replaces __PRELUDE__ in the script, after the environment checks, the `shift` and
// the setting of `agents`. So $1 is the subcommand and $agents can be used, and when a prelude's
// test of $1 is false the normal dispatch goes on.
struct Misbehaviour {
  std::string_view case_name;
  std::string_view prelude;  // shell code run before the fake's own dispatch
  std::string message;       // empty: the case must pass
};

// "0 online live agents" as the golden stdout check shows bytes.
const std::string kListBytes =
    "[48, 32, 111, 110, 108, 105, 110, 101, 32, 108, 105, 118, 101, 32, 97, 103, 101, 110, 116, "
    "115";

// Has to follow kListBytes, since these objects are initialised in order within a file. That
// constant stops at 115, the `s` of `agents`, and each row adds its own end: 13, 10 for CRLF, 10
// for the right output, nothing for no line end. In a prelude \377 is octal for byte 0xFF, which
// is not valid UTF-8; a message that quotes it shows EF BF BD, the replacement character. One
// download row counts 12 bytes, the length of `test context`, because `$(cat ...)` drops a
// trailing newline that `wc -c` still counts.
const Misbehaviour kMisbehaviours[] = {
    // Listing and usage errors.
    {"golden_list_empty", "[ \"$1\" = list ] && exit 1",
     "assertion `left == right` failed: exit code mismatch for list_empty\n  left: 1\n right: 0"},
    // The golden stdout check compares raw bytes, before stderr is looked at.
    {"golden_list_empty", "[ \"$1\" = list ] && { printf '0 online live agents\\r\\n'; exit 0; }",
     "assertion `left == right` failed\n  left: " + kListBytes +
         ", 13, 10]\n right: " + kListBytes + ", 10]"},
    {"golden_list_empty", "[ \"$1\" = list ] && { printf '0 online live agents'; exit 0; }",
     "assertion `left == right` failed\n  left: " + kListBytes + "]\n right: " + kListBytes +
         ", 10]"},
    {"golden_list_empty",
     "[ \"$1\" = list ] && { printf '0 online live agents\\n'; printf 'No online live agents.\\n' "
     ">&2; exit 0; }",
     "list_empty stderr should contain the D-10 hint, got: No online live agents.\n"},
    {"golden_list_empty",
     "[ \"$1\" = list ] && { printf '0 online live agents\\n'; "
     "printf '\\377No online live agents. Pass --all to include offline.\\376' >&2; exit 0; }",
     ""},
    {"golden_list_empty",
     "[ \"$1\" = list ] && { printf '0 online live agents\\n'; printf 'bad \\377 byte' >&2; exit "
     "0; }",
     "list_empty stderr should contain the D-10 hint, got: bad \xEF\xBF\xBD byte"},
    {"golden_list_psyches_empty",
     "[ \"$1\" = list-psyches ] && { printf 'No psyche agents\\n' >&2; printf 'No psyche agents.' "
     "; exit 0; }",
     "list_psyches_empty stderr should contain 'No psyche agents.', got: No psyche agents\n"},
    {"golden_list_psyches_empty",
     "[ \"$1\" = list-psyches ] && { printf 'anything\\n'; printf 'No psyche agents.' >&2; exit 0; "
     "}",
     ""},
    {"golden_unknown_cmd", "[ \"$1\" = foobar ] && { printf 'Usage: lark\\n' >&2; exit 1; }",
     "assertion `left == right` failed: unknown subcommand should exit 2 (parser error)\n"
     "  left: 1\n right: 2"},
    {"golden_unknown_cmd",
     "[ \"$1\" = foobar ] && { printf 'foobar? Usage: lark\\n' >&2; exit 2; }", ""},
    {"golden_unknown_cmd",
     "[ \"$1\" = foobar ] && { printf 'unrecognized subcommand foobar\\n' >&2; exit 2; }", ""},
    {"golden_unknown_cmd", "[ \"$1\" = foobar ] && { printf 'foobar: see usage\\n' >&2; exit 2; }",
     "unknown_cmd stderr should contain usage info, got: foobar: see usage\n"},
    {"golden_unknown_cmd", "[ \"$1\" = foobar ] && { printf 'Usage: lark live\\n' >&2; exit 2; }",
     "unknown_cmd stderr should mention 'foobar', got: Usage: lark live\n"},
    // Saved contexts.
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$agents/other\"; echo \"$3\" > "
     "\"$agents/other/live_context.md\"; exit 0; }",
     "context-save should create qzt/psyches/tracked/agents/testid/live_context.md"},
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$HOME/psyches/tracked/agents/testid\"; "
     "echo \"$3\" > \"$HOME/psyches/tracked/agents/testid/live_context.md\"; exit 0; }",
     "context-save should create qzt/psyches/tracked/agents/testid/live_context.md"},
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$agents/testid/live_context.md\"; exit 0; }",
     "a required result held an error: Os { code: 21, kind: IsADirectory, message: \"Is a "
     "directory\" }"},
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$agents/testid\"; printf '%s\\377' \"$3\" > "
     "\"$agents/testid/live_context.md\"; exit 0; }",
     "a required result held an error: Error { kind: InvalidData, message: \"stream did not "
     "contain valid UTF-8\" }"},
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$agents/testid\"; printf '# testid\\nsaved: "
     "now\\n%s\\n' \"$3\" > \"$agents/testid/live_context.md\"; exit 0; }",
     ""},
    {"golden_context_save",
     "[ \"$1\" = context-save ] && { mkdir -p \"$agents/testid\"; printf 'inline summary' > "
     "\"$agents/testid/live_context.md\"; exit 0; }",
     "context file should contain 'inline-summary', got: inline summary"},
    {"golden_context_save", "[ \"$1\" = context-save ] && exit 1",
     "assertion `left == right` failed: exit code mismatch for context_save\n  left: 1\n right: 0"},
    {"golden_psyche_download_exists",
     "[ \"$1\" = psyche-download ] && { printf 'saved: '; cat \"$agents/$2/live_context.md\" >&2; "
     "exit 0; }",
     "psyche_download_exists stdout should contain 'test context', got: saved: "},
    {"golden_psyche_download_exists",
     "[ \"$1\" = psyche-download ] && { [ \"$(cat \"$agents/$2/live_context.md\")\" = 'test "
     "context' ] && "
     "[ $(wc -c < \"$agents/$2/live_context.md\") -eq 12 ] && printf '>>test context<<\\r\\n'; "
     "exit 0; }",
     ""},
    {"golden_psyche_download_none",
     "[ \"$1\" = psyche-download ] && { printf 'NO_CONTEXT:testid\\n' >&2; exit 1; }",
     "psyche_download_none stderr should contain 'NO-CONTEXT:testid', got: NO_CONTEXT:testid\n"},
    {"golden_psyche_download_none", "[ \"$1\" = psyche-download ] && exit 0",
     "assertion `left == right` failed: exit code mismatch for psyche_download_none\n  left: 0\n "
     "right: 1"},
    {"golden_clear_psyche_none",
     "[ \"$1\" = clear-psyche ] && { printf 'x\\377'; printf 'y' >&2; exit 0; }", ""},
    {"golden_clear_psyche_none", "[ \"$1\" = clear-psyche ] && kill -TERM $$",
     "assertion `left == right` failed: exit code mismatch for clear_psyche_none\n  left: -1\n "
     "right: 0"},
    // Refusals.
    {"golden_pulse_wait_too_short",
     "[ \"$1\" = pulse-wait ] && { printf 'Minimum pulse period is one minute\\n' >&2; exit 1; }",
     "pulse_wait_too_short stderr should contain minimum period message, got: Minimum pulse period "
     "is one minute\n"},
    {"golden_pulse_wait_too_short",
     "[ \"$1\" = pulse-wait ] && { printf 'Minimum pulse period is 60 seconds\\n'; exit 1; }",
     "pulse_wait_too_short stderr should contain minimum period message, got: "},
    {"fork_no_context_exits_1",
     "[ \"$1\" = fork ] && { printf 'NO_CONTEXT:ghost-src\\n' >&2; exit 2; }",
     "assertion `left == right` failed\n  left: 2\n right: 1"},
    {"fork_no_context_exits_1",
     "[ \"$1\" = fork ] && { printf 'NO_CONTEXT:ghost-src\\n'; exit 1; }",
     "fork_no_context stderr should contain 'NO_CONTEXT:ghost-src', got: "},
    {"fork_no_context_exits_1",
     "[ \"$1\" = fork ] && { printf 'NO_CONTEXT:%s\\n' \"$2\" >&2; printf 'anything'; exit 1; }",
     ""},
    {"fork_invalid_src_id_rejected",
     "[ \"$1\" = fork ] && { printf 'NO_CONTEXT:%s\\n' \"$2\" >&2; exit 1; }",
     "fork_invalid_src stderr should contain 'INVALID_SRC:', got: NO_CONTEXT:../etc/passwd\n"},
};

// Writes `lark` anew for each row in the same place, so rows must run one after the other. The
// rows also pin the order of a case's checks: a list tool that exits 1 and prints nothing must be
// blamed for its exit code, not for the missing output.
TEST(CommandCases, EachFailsWithItsOwnMessageAtItsOwnLineOrPasses) {
  const ScopedTempDir bin;
  for (const Misbehaviour& row : kMisbehaviours) {
    const std::string& expected = row.message;
    const auto tool = write_fake_lark(bin.path(), row.prelude);
    const CaseRun run = run_case(row.case_name, tool);
    // Covers the checks below; the one inside run_case has already run and names the case itself.
    SCOPED_TRACE(std::string(row.case_name) + " with: " + std::string(row.prelude));
    if (expected.empty()) {
      EXPECT_TRUE(run.passed) << run.message;
      continue;
    }
    EXPECT_FALSE(run.passed);
    EXPECT_EQ(run.message, expected);
    // An ASSERT because the next checks dereference `where`; if it is empty the whole test ends
    // here and later rows do not run.
    ASSERT_TRUE(run.where);
    const runner::CaseDescriptor& descriptor = descriptor_of(row.case_name);
    EXPECT_STREQ(run.where->file, "tests/golden_live.cpp");
    EXPECT_GT(run.where->line, descriptor.start_line);
    EXPECT_LT(run.where->line, end_of_case(descriptor));
  }
}

// The cases word their start failures differently, so the table holds the part before the colon
// and the test adds the system error. For `fork` the message begins `fork: Os { code: 2, kind:
// NotFound`, where 2 is ENOENT.
TEST(CommandCases, AToolThatCannotStartFailsEachCaseWithItsStartFailureText) {
  const struct {
    std::string_view case_name;
    std::string_view start_failure;
  } table[] = {
      {"golden_list_empty", "failed to run live.sh list"},
      {"golden_list_psyches_empty", "failed to run live.sh list-psyches"},
      {"golden_unknown_cmd", "failed to run lark live foobar"},
      {"golden_context_save", "context-save failed"},
      {"golden_psyche_download_exists", "psyche-download failed"},
      {"golden_psyche_download_none", "failed to run live.sh psyche-download testid"},
      {"golden_clear_psyche_none", "failed to run live.sh clear-psyche testid"},
      {"golden_pulse_wait_too_short", "failed to run live.sh pulse-wait 10"},
      {"fork_no_context_exits_1", "fork"},
      {"fork_invalid_src_id_rejected", "fork"},
  };
  for (const std::string_view tool : {"/nonexistent/lark", ""}) {
    for (const auto& row : table) {
      const CaseRun run = run_case(row.case_name, tool);
      EXPECT_EQ(run.message,
                std::string(row.start_failure) +
                    ": Os { code: 2, kind: NotFound, message: \"No such file or directory\" }")
          << row.case_name << " with tool '" << tool << "'";
    }
  }
}

// Removing the sandbox must delete a link itself, not what it points to. The prelude plants two
// links to `outside`, run_case checks that the sandbox is gone, and the last line checks that
// `outside` still holds its file.
TEST(CommandCases, ALinkToAnOutsideDirectoryLeavesItsContentIntact) {
  const ScopedTempDir bin;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  // Single quotes keep the outside path literal, so it must not contain one itself; $HOME and
  // $QZT_HOME are expanded when the script runs. The mkdir comes before the second link because
  // the data directory may not exist yet. With no test of $1 this runs at every start of the tool,
  // and a second start in the same sandbox would follow the first link and create a new one inside
  // `outside`.
  const std::string prelude = "ln -s '" + outside.path().native() +
                              "' \"$HOME/escape\"; mkdir -p \"$QZT_HOME\"; ln -s '" +
                              outside.path().native() + "' \"$QZT_HOME/escape\"";
  const auto tool = write_fake_lark(bin.path(), prelude);
  EXPECT_TRUE(run_case("golden_list_empty", tool).passed);
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious"});
}

}  // namespace
}  // namespace golden_live
