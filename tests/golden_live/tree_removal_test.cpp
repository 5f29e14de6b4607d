// Removing a sandbox tree on every platform: a link in the tree's place and
// a deep tree. (POSIX modes: tree_removal_posix_test.cpp; Windows attributes
// and links: tree_removal_win32_test.cpp.)

#include "tests/golden_live/tree_removal.hpp"

#include <gtest/gtest.h>

#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;

TEST(RemoveTree, ALinkInTheTreesPlaceIsRemovedAsALink) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  std::error_code error;
  std::filesystem::create_directory_symlink(outside.path(), temp.path() / "tree", error);
  if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
  remove_tree(temp.path() / "tree");
  EXPECT_TRUE(entries_of(temp.path()).empty());
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious"});
}

TEST(RemoveTree, ADeepTreeIsRemovedOnASmallStack) {
  const ScopedTempDir temp;
  std::filesystem::path deepest = temp.path() / "tree";
  for (int level = 0; level < 100; ++level) deepest /= "d";
  std::filesystem::create_directories(deepest);
  ASSERT_FALSE(write_bytes(deepest / "file", "x"));
  remove_tree(temp.path() / "tree");
  EXPECT_TRUE(entries_of(temp.path()).empty());
}

}  // namespace
}  // namespace golden_live
