// The golden files no case read: which they are, and that a whole run on
// every platform names them while a partial one says nothing.

#include "tests/golden_live/unread_golden_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing/golden_copy.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::GoldenCopy;
using test_support::run_suite;
using test_support::ScopedTempDir;
using test_support::Settings;
using test_support::SuiteRun;

TEST(UnreadGoldenFiles, AreTheEntriesNoCaseRead) {
  const ScopedTempDir dir;
  for (const char* name : {"list_empty.exitcode", "list_empty.stdout", "renamed.exitcode"}) {
    ASSERT_FALSE(write_bytes(dir.path() / name, "0\n"));
  }
  EXPECT_EQ(unread_golden_files(dir.path(), {"list_empty.exitcode", "list_empty.stdout"}),
            std::vector<std::string>{"renamed.exitcode"});
  EXPECT_EQ(
      unread_golden_files(dir.path(), {}),
      (std::vector<std::string>{"list_empty.exitcode", "list_empty.stdout", "renamed.exitcode"}));
}

// A golden file left from a renamed or removed case: named after a whole
// run, the status unchanged; a partial run says nothing.
TEST(UnreadGoldenFiles, AStaleOneIsNamedAfterAWholeRunAndNotAfterAFilteredOne) {
  const GoldenCopy golden;
  ASSERT_FALSE(write_bytes(golden.dir() / "renamed_case.exitcode", "0\n"));
  Settings settings = golden.settings();
  settings.emplace_back("LARK_BINARY", text::path_text(built_in_tool()));
  const SuiteRun whole = run_suite({}, settings);
  EXPECT_EQ(whole.exit, 0) << whole.printed();
  EXPECT_EQ(whole.errors,
            "golden files not read by any case (left from a renamed or removed case? remove "
            "them):\n    tests/golden/live/renamed_case.exitcode\n");
  const SuiteRun filtered = run_suite({"golden"}, settings);
  EXPECT_EQ(filtered.exit, 0) << filtered.printed();
  EXPECT_EQ(filtered.errors, "");
}

}  // namespace
}  // namespace golden_live
