// Removing a sandbox tree on Windows: read-only files and directories the
// tool left go too, and links (junctions among them) are removed as links,
// never followed out of the tree.

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;

void add_attributes(const std::filesystem::path& path, DWORD added) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes | added)) << path;
}

TEST(RemoveTreeOnWindows, RemovesReadOnlyHiddenAndSystemFilesAndDirectories) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "inner" / "locked");
  ASSERT_FALSE(write_bytes(tree / "inner" / "read_only", "content"));
  ASSERT_FALSE(write_bytes(tree / "inner" / "locked" / "hidden", "content"));
  ASSERT_FALSE(write_bytes(tree / "system", "content"));
  add_attributes(tree / "inner" / "read_only", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree / "inner" / "locked" / "hidden",
                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  add_attributes(tree / "system", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  add_attributes(tree / "inner" / "locked", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree / "inner", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree, FILE_ATTRIBUTE_READONLY);

  remove_tree(tree);

  EXPECT_TRUE(entries_of(temp.path()).empty());
}

TEST(RemoveTreeOnWindows, RemovesLinksAsLinksAndLeavesWhatTheyPointToAlone) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  add_attributes(outside.path() / "precious", FILE_ATTRIBUTE_READONLY);
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "sub");
  std::error_code error;
  std::filesystem::create_directory_symlink(outside.path(), tree / "sub" / "to_outside", error);
  if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
  std::filesystem::create_symlink(outside.path() / "precious", tree / "to_file", error);
  ASSERT_FALSE(error) << error.message();

  remove_tree(tree);

  EXPECT_TRUE(entries_of(temp.path()).empty());
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious"});
  EXPECT_TRUE(::GetFileAttributesW((outside.path() / "precious").c_str()) &
              FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW((outside.path() / "precious").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace golden_live
