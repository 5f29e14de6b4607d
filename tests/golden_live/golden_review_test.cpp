// The golden review loop on every platform, against the compiled fake tool:
// why a golden comparison failed, and what the tool did left in
// GOLDEN_LIVE_PENDING_DIR for a reviewer.

#include "tests/golden_live/golden_review.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing/golden_copy.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;
using test_support::built_program;
using test_support::content_of;
using test_support::GoldenCopy;
using test_support::run_suite;
using test_support::ScopedTempDir;
using test_support::Settings;
using test_support::SuiteRun;

// The rows cover a CR inside a line, a doubled CR, a CR as the last byte and empty input; only the
// CR directly before an LF may go.
TEST(GoldenReview, OnlyACarriageReturnBeforeALineFeedIsTakenOut) {
  struct Row {
    std::string_view golden;
    std::string_view without;
  };
  const Row rows[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\n", "a\rb\n"},
      {"\r\r\n", "\r\n"},
      {"end\r", "end\r"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(without_cr_before_lf(row.golden), row.without);
}

// Settings hold text, so the program's path is converted once here for every run below.
std::string fake_lark() {
  return text::path_text(built_program(FAKE_LARK_EXECUTABLE));
}

// Takes `settings` by value and appends `more` to that copy, so a caller's base list can be used
// again for the next row.
Settings with(Settings settings, const Settings& more) {
  settings.insert(settings.end(), more.begin(), more.end());
  return settings;
}

// Must equal what the fake tool prints in its changed_list mode. It mixes LF with CRLF and has no
// final line end, so a translated line end or an added newline on the way to the pending file
// would show as a difference.
constexpr std::string_view kChangedList = "2 online live agents\nalpha\r\nbeta";

// A CI job gets what the tool did, byte for byte under the golden file's
// name, while the golden tree stays as it was; a file of that name that
// another run filled with other bytes is kept.
TEST(ReviewLoop, ADifferingOutputLandsInThePendingDirectoryByteForByteUnderCi) {
  // One state of the pending directory before the run, and what has to be there and be said
  // afterwards.
  struct Row {
    const char* label;
    std::optional<std::string> there_before;  // in the pending directory
    std::string there_after;
    std::string listed;  // the heading the run's end lists the file under
    std::string said;    // in the case's output
  };
  const std::string kept = "from another run\n";
  const Row rows[] = {
      {"an empty directory", std::nullopt, std::string(kChangedList),
       "golden files written to GOLDEN_LIVE_PENDING_DIR, what the tool did where it differs:\n",
       "what the tool did is in "},
      {"the same bytes from another run", std::string(kChangedList), std::string(kChangedList),
       "golden files written to GOLDEN_LIVE_PENDING_DIR, what the tool did where it differs:\n",
       "what the tool did is in "},
      {"other bytes from another run", kept, kept,
       "golden files not written to GOLDEN_LIVE_PENDING_DIR, as another run left other bytes "
       "there:\n",
       "GOLDEN_LIVE_PENDING_DIR already holds "},
  };
  // Every row gets its own golden copy and scratch directory, so a pending file left by one row
  // cannot decide the next.
  for (const Row& row : rows) {
    const GoldenCopy golden;
    const auto before = golden.files();
    const ScopedTempDir scratch;
    // Two levels that do not exist yet: in the row without an earlier file, the suite itself has
    // to make both.
    const fs::path pending = scratch.path() / "nested" / "pending";
    if (row.there_before) {
      fs::create_directories(pending);
      ASSERT_FALSE(write_bytes(pending / "list_empty.stdout", *row.there_before));
    }
    const SuiteRun run =
        run_suite({"golden_list_empty", "--exact"},
                  with(golden.settings(), {{"LARK_BINARY", fake_lark()},
                                           {"FAKE_LARK_MODE", "changed_list"},
                                           {"GOLDEN_LIVE_PENDING_DIR", text::path_text(pending)},
                                           {"CI", "true"}}));
    // Leaving the bytes for review does not turn the case green: the run still fails in all three
    // rows.
    EXPECT_EQ(run.exit, 101) << row.label << run.printed();
    EXPECT_EQ(content_of(pending / "list_empty.stdout"), row.there_after) << row.label;
    // A single entry also shows that the probe file made at the start is gone again, and that no
    // temporary file stays behind.
    EXPECT_EQ(test_support::entries_of(pending), std::vector<std::string>{"list_empty.stdout"})
        << row.label << ": the exit code did not differ";
    EXPECT_EQ(golden.files(), before) << row.label << ": the golden tree was written";
    const std::string path = text::path_text(pending / "list_empty.stdout");
    // The path must directly follow its heading, which works because one file is all that is
    // listed. This list is looked for on standard error, the case's own message below on standard
    // output.
    EXPECT_NE(run.errors.find(row.listed + "    " + path + "\n"), std::string::npos)
        << row.label << run.printed();
    EXPECT_NE(run.output.find(row.said + path), std::string::npos) << row.label << run.output;
  }
}

TEST(ReviewLoop, APendingDirectoryThatCannotBeUsedStopsTheSuiteBeforeAnyCase) {
  const GoldenCopy golden;
  const ScopedTempDir scratch;
  // A plain file in a parent's place makes create_directories fail, without relying on
  // permissions.
  ASSERT_FALSE(write_bytes(scratch.path() / "a_file", ""));
  struct Row {
    fs::path pending;
    std::string why;
  };
  // The golden directory itself is refused as well as a path below it, and the path below does not
  // exist yet, so the check cannot depend on the directory being there.
  const Row rows[] = {
      {scratch.path() / "a_file" / "pending", "` cannot be made or written: "},
      {golden.dir(), "` lies in the golden directory "},
      {golden.dir() / "pending", "` lies in the golden directory "},
  };
  for (const Row& row : rows) {
    // No filter is given, so empty output means that the stop came before all cases and not just
    // before a chosen one.
    const SuiteRun run = run_suite(
        {}, with(golden.settings(), {{"LARK_BINARY", fake_lark()},
                                     {"GOLDEN_LIVE_PENDING_DIR", text::path_text(row.pending)}}));
    EXPECT_EQ(run.exit, 101) << run.printed();
    EXPECT_EQ(run.output, "") << "no case ran";
    // Compared only up to the fixed words, since the system's own error text or the golden path
    // follows them.
    EXPECT_TRUE(run.errors.starts_with("error: GOLDEN_LIVE_PENDING_DIR `" +
                                       text::path_text(row.pending) + row.why))
        << run.errors;
    // Fails if the directory were made first and its location checked afterwards.
    EXPECT_FALSE(fs::exists(golden.dir() / "pending")) << "nothing is made in the golden tree";
  }
}

// Why a golden comparison failed, just above the failure in the case's
// block; the failure texts themselves are as they always were.
TEST(ReviewLoop, AGoldenFailureSaysWhyAndHowToAcceptWhatTheToolDid) {
  // One damaged golden file or changed tool behaviour, the advice it must bring and the start of
  // the failure text that must follow.
  struct Row {
    const char* label;
    std::string_view file;                  // the golden file changed
    std::optional<std::string_view> bytes;  // its new bytes; none: removed
    Settings tool;
    std::string said;
    std::string then;  // what the failure goes on with
  };
  // The CRLF row differs from the tool's output only by the CR, so it gets the checkout advice and
  // not the offer to accept a change. For the missing files the advice comes before "Failed to
  // read", for differing contents before the failed assertion.
  const Row rows[] = {
      {"a golden file checked out with CRLF",
       "list_empty.stdout",
       "0 online live agents\r\n",
       {},
       "tests/golden/live/list_empty.stdout has CRLF line ends where the tool wrote LF, probably "
       "from a checkout that converts line ends (core.autocrlf), which .gitattributes prevents by "
       "marking the golden files -text: check it out again\n",
       "assertion `left == right` failed\n"},
      {"a missing standard output",
       "list_empty.stdout",
       std::nullopt,
       {},
       "tests/golden/live/list_empty.stdout does not exist: an update run (GOLDEN_LIVE_UPDATE=1) "
       "creates it from what the tool does\n",
       "Failed to read "},
      {"a missing exit code",
       "list_empty.exitcode",
       std::nullopt,
       {},
       "tests/golden/live/list_empty.exitcode does not exist: an update run "
       "(GOLDEN_LIVE_UPDATE=1) creates it from what the tool does\n",
       "Failed to read "},
      {"a changed standard output",
       "list_empty.stdout",
       "0 online live agents\n",
       {{"FAKE_LARK_MODE", "changed_list"}},
       "to accept what the tool did as tests/golden/live/list_empty.stdout, run the suite with "
       "GOLDEN_LIVE_UPDATE=1, then review git diff tests/golden/live\n",
       "assertion `left == right` failed\n"},
      {"a changed exit code",
       "list_empty.exitcode",
       "3\n",
       {},
       "to accept what the tool did as tests/golden/live/list_empty.exitcode, run the suite with "
       "GOLDEN_LIVE_UPDATE=1, then review git diff tests/golden/live\n",
       "assertion `left == right` failed: exit code mismatch for list_empty\n"},
  };
  for (const Row& row : rows) {
    // A new copy for each row, since the row changes or removes one of its files.
    const GoldenCopy golden;
    const fs::path changed = golden.dir() / text::path_from_text(row.file);
    if (row.bytes) {
      ASSERT_FALSE(write_bytes(changed, *row.bytes));
    } else {
      fs::remove(changed);
    }
    Settings settings = with(golden.settings(), {{"LARK_BINARY", fake_lark()}});
    // The row's tool settings are added last; an empty list leaves the fake tool in its usual
    // mode.
    const SuiteRun run = run_suite({"golden_list_empty", "--exact"}, with(settings, row.tool));
    EXPECT_EQ(run.exit, 101) << row.label;
    const std::size_t said = run.output.find(row.said);
    ASSERT_NE(said, std::string::npos) << row.label << "\n" << run.output;
    // The search starts at the advice, so the failure text is found only if it comes after it. The
    // ":\n" before it ties the match to the start of a line that follows a heading.
    const std::size_t then = run.output.find(":\n" + row.then, said);
    EXPECT_NE(then, std::string::npos) << row.label << "\n" << run.output;
    // Starts behind the expected text, which may itself name GOLDEN_LIVE_UPDATE; a second mention
    // after it would mean that the advice was repeated.
    EXPECT_EQ(run.output.find("GOLDEN_LIVE_UPDATE", said + row.said.size()), std::string::npos)
        << row.label << ": said once\n"
        << run.output;
  }
}

}  // namespace
}  // namespace golden_live
