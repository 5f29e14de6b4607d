// The start of a child on Windows: the child belongs to its job from its
// first instruction, so a parent that dies at any moment of the start,
// killed or crashed, leaves nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process/child.hpp"
#include "child_process/start_hook_win32.hpp"
#include "child_process/testing/start_detached.hpp"
#include "test_support/scoped_temp_dir.hpp"

namespace child_process {
namespace {

BOOL g_in_job_while_suspended = FALSE;

void note_membership(void* process, void* job) {
  if (!::IsProcessInJob(process, job, &g_in_job_while_suspended)) g_in_job_while_suspended = FALSE;
}

TEST(ChildOnWindows, IsInItsJobBeforeItRuns) {
  set_before_resume(&note_membership);
  std::error_code error;
  Child child = start_child(
      {.program = TEST_CHILD, .args = {"exit", "0"}, .environment = inherited_environment()},
      error);
  set_before_resume(nullptr);
  ASSERT_FALSE(error) << error.message();
  EXPECT_TRUE(g_in_job_while_suspended);
  EXPECT_EQ(child.reap(), 0);
}

// The test child starts a long sleeper through the library and kills itself
// while the sleeper is still suspended. The sleeper must end with it: a
// child assigned to its job only after its creation would stay, suspended,
// for good.
TEST(ChildOnWindows, AParentKilledWhileStartingAChildLeavesNoChild) {
  const test_support::ScopedTempDir temp;
  const std::filesystem::path pid_file = temp.path() / "pid";
  std::error_code error;
  Child parent = start_child({.program = TEST_CHILD,
                              .args = {"die-while-starting", pid_file.string()},
                              .environment = inherited_environment()},
                             error);
  ASSERT_FALSE(error) << error.message();
  ASSERT_EQ(parent.reap(), testing::kDiedWhileStarting);
  DWORD pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_NE(pid, 0u) << "the child's process id was not written";

  const HANDLE left = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  if (left == nullptr) return;  // gone already
  const DWORD waited = ::WaitForSingleObject(left, 10000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(left, 1);  // leave no sleeper behind
  ::CloseHandle(left);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child outlived the parent that started it";
}

}  // namespace
}  // namespace child_process
