// Removing a sandbox tree on every platform: a link in the tree's place and
// a deep tree. (POSIX modes: tree_removal_posix_test.cpp; Windows attributes
// and links: tree_removal_win32_test.cpp.)

#include "tests/golden_live/tree_removal.hpp"

#include <gtest/gtest.h>

#include "test_support/stack_thread.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;

// A tree the tool removed itself leaves nothing to report.
TEST(RemoveTree, NothingThereIsNothingLeft) {
  const ScopedTempDir temp;
  EXPECT_FALSE(remove_tree(temp.path() / "absent").has_value());
  EXPECT_FALSE(remove_tree(temp.path() / "absent" / "below").has_value());
}

TEST(RemoveTree, ALinkInTheTreesPlaceIsRemovedAsALink) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  std::error_code error;
  std::filesystem::create_directory_symlink(outside.path(), temp.path() / "tree", error);
  if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
  EXPECT_FALSE(remove_tree(temp.path() / "tree").has_value());
  EXPECT_TRUE(entries_of(temp.path()).empty());
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious"});
}

// Sandboxes are removed on case threads, whose stacks may be as small as
// the runner allows (RUNNER_MIN_STACK), and a tool may leave a tree of any
// depth: a walk that took stack for each level would overflow this one,
// and crash the test, long before the tree's end. Such a walk would hold a
// directory entry a level: on Windows one of over 500 bytes (a find's
// data), so 200 levels are past 64 KiB; POSIX's entries are not on the
// stack, and a frame may take less than 100 bytes.
constexpr std::size_t kSmallestCaseStack = 64 * 1024;
#ifdef _WIN32
constexpr int kDeepTreeLevels = 200;
#else
constexpr int kDeepTreeLevels = 700;
#endif

TEST(RemoveTree, ADeepTreeIsRemovedOnASmallStack) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  const std::filesystem::path above = temp.path() / "above";
  // Built from the bottom up, a level at a time on top, so that no path
  // made on the way is long.
  std::filesystem::create_directory(tree);
  ASSERT_FALSE(write_bytes(tree / "file", "x"));
  for (int level = 1; level < kDeepTreeLevels; ++level) {
    std::filesystem::create_directory(above);
    std::filesystem::rename(tree, above / "d");
    std::filesystem::rename(above, tree);
  }
  std::optional<RemovalFailure> failure;
  ::test_support::run_on_stack(kSmallestCaseStack, [&] { failure = remove_tree(tree); });
  EXPECT_FALSE(failure.has_value());
  EXPECT_TRUE(entries_of(temp.path()).empty());
}

// More entries than one read of a directory hands out.
TEST(RemoveTree, ADirectoryOfManyEntriesIsRemovedWhole) {
  const ScopedTempDir temp;
  const std::filesystem::path crowded = temp.path() / "tree" / "crowded";
  std::filesystem::create_directories(crowded / "sub");
  for (int i = 0; i < 300; ++i) {
    ASSERT_FALSE(
        write_bytes(crowded / ("a_file_with_a_rather_long_name_" + std::to_string(i)), ""));
  }
  EXPECT_FALSE(remove_tree(temp.path() / "tree").has_value());
  EXPECT_TRUE(entries_of(temp.path()).empty());
}

}  // namespace
}  // namespace golden_live
