// This process's children as the kernel's per-thread lists tell them, and
// their end: children of every thread and an adopted orphan.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "child_process/child.hpp"
#include "child_process/orphans.hpp"
#include "child_process/own_children_linux.hpp"

namespace child_process {
namespace {

Child start_test_child(std::vector<std::string> args) {
  std::error_code error;
  Child child = start_child(
      {.program = TEST_CHILD, .args = std::move(args), .environment = inherited_environment()},
      error);
  EXPECT_FALSE(error) << error.message();
  return child;
}

std::vector<pid_t> sorted(std::vector<pid_t> pids) {
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::vector<pid_t> listed_children() {
  const auto listed = detail::children_from_thread_lists();
  if (!listed) ADD_FAILURE() << "this kernel keeps no per-thread children lists";
  return sorted(listed.value_or(std::vector<pid_t>{}));
}

TEST(EndEveryChild, EndsTheChildrenOfEveryThreadAndTheAdoptedOnes) {
  ASSERT_FALSE(become_subreaper());
  // A child of this thread; one of another thread, which lives on meanwhile;
  // and an orphan: the child `leave` starts, adopted once `leave` is reaped.
  Child sleeper = start_test_child({"sleep", "60000"});
  std::promise<void> others_started;
  std::promise<void> may_end;
  std::thread other([&] {
    Child other_sleeper = start_test_child({"sleep", "60000"});
    others_started.set_value();
    may_end.get_future().wait();
  });
  others_started.get_future().wait();
  Child leaver = start_test_child({"leave", "60000", "/nonexistent/marker"});
  EXPECT_EQ(exit_code(leaver.reap()), 3);

  const std::vector<pid_t> listed = listed_children();
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed, sorted(detail::children_from_process_table()));

  end_every_child();
  EXPECT_EQ(listed_children(), std::vector<pid_t>{});
  EXPECT_EQ(detail::children_from_process_table(), std::vector<pid_t>{});
  may_end.set_value();
  other.join();
}

}  // namespace
}  // namespace child_process
