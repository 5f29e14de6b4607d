// Update mode on POSIX: a run a signal ended has no exit code of its own
// and blesses nothing.

#include <gtest/gtest.h>
#include <signal.h>  // SIGSEGV

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/golden_update.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::failure_of;
using test_support::ScopedEnv;
using test_support::ScopedTempDir;

// A run the platform reports without an exit code blesses nothing: the
// refusal comes before any rewrite, and -1 is never stored.
TEST(GoldenUpdate, ARunWithoutAnExitCodeOfItsOwnIsNeverBlessed) {
  struct Row {
    int wait_status;
    std::string failure;
  };
  const std::string refusal =
      "GOLDEN_LIVE_UPDATE=1 rewrites no golden file from this run: the tool was killed by signal ";
  const std::string why = ", so it has no exit code of its own and its output may be cut short";
  const Row rows[] = {
      {0, "(no failure)"},
      {3 << 8, "(no failure)"},
      {255 << 8, "(no failure)"},
      {SIGSEGV, refusal + "11 (SIGSEGV)" + why},
      {SIGKILL, refusal + "9 (SIGKILL)" + why},
      {SIGTERM | 0x80, refusal + "15 (SIGTERM)" + why},  // with a core dump
  };
  for (const Row& row : rows) {
    RunResult result;
    result.wait_status = row.wait_status;
    EXPECT_EQ(failure_of([&] { refuse_to_bless_a_broken_run(result); }), row.failure)
        << row.wait_status;
  }

  const ScopedTempDir root;
  const ScopedEnv golden_root("GOLDEN_LIVE_ROOT", root.path().native());
  std::filesystem::create_directories(root.path() / kGoldenDirUnderRoot);
  const std::filesystem::path path = golden_dir() / "list_empty.exitcode";
  ASSERT_FALSE(write_bytes(path, "0\n"));
  EXPECT_EQ(failure_of([] { update_golden_exit_code("list_empty", -1); }),
            "GOLDEN_LIVE_UPDATE=1 never writes -1 as a golden exit code: it stands for a run "
            "without an exit code of its own");
  std::error_code error;
  EXPECT_EQ(read_bytes(path, error), "0\n");
}

}  // namespace
}  // namespace golden_live
